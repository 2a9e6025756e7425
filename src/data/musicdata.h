// Placeholder until the fixed tables are built.
#pragma once

class clMusicData {
 public:
  bool Load();
  void Reset() {}
};

extern clMusicData gMusicData;
