// Placeholder until the fixed tables are built.
#pragma once

class clMapEffData {
 public:
  bool Load();
  void Reset() {}
};

extern clMapEffData gMapEffData;
