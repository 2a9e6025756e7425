// Placeholder until the fixed tables are built.
#pragma once

class clItemData {
 public:
  bool Load();
  void Reset() {}
};

extern clItemData ItemData;
