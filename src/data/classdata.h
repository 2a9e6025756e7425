// Placeholder until the fixed tables are built.
#pragma once

class clClassData {
 public:
  bool Load();
  void Reset() {}
};

extern clClassData gClassData;
