// Placeholder until the fixed tables are built.
#pragma once

class clBaseData {
 public:
  bool Load();
  void Reset() {}
};

extern clBaseData gBaseData;
