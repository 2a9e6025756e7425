// Character names ("Name.txt", whitespace-separated tokens) and battle map
// names ("SceName.dat", 41-byte entries).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/types.h"

class clNameData {
 public:
  static constexpr size_t kNameBytes = 12;        // longest character name
  static constexpr size_t kSceneNameSize = 41;    // one "SceName.dat" entry

  bool Load();
  // The two steps of Load over file images: the text of "Name.txt" (tokens
  // appended to the names) and the whole of "SceName.dat".
  void LoadNames(ByteSpan text);
  void LoadSceneNames(ByteSpan file);
  void Free();
  void Reset() { Free(); }

  int32_t GetCount() const { return static_cast<int32_t>(names_.size()); }
  int32_t GetSceneCount() const { return static_cast<int32_t>(scenes_.size()); }
  const char* GetName(int32_t n) const;
  const char* GetSceneName(int32_t n) const;

 private:
  std::vector<std::array<char, kNameBytes + 1>> names_;
  std::vector<std::array<char, kSceneNameSize + 1>> scenes_;
};

extern clNameData gNameData;
