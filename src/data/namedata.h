// Placeholder until the fixed tables are built.
#pragma once

class clNameData {
 public:
  bool Load();
  void Reset() {}
};

extern clNameData gNameData;
