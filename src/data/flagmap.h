// Placeholder until the fixed tables are built.
#pragma once

class clFlagMap {
 public:
  bool Load();
  void Reset() {}
};

extern clFlagMap gFlagMap;
