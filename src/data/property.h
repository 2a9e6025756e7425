// Placeholder until the fixed tables are built.
#pragma once

class clProperty {
 public:
  bool Load();
  void Reset() {}
};

extern clProperty gProperty;
