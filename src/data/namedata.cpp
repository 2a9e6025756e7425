/*
 * Loads character names from whitespace-separated text and scene names from fixed-size records,
 * then serves both by number. The two lists fail differently: a bad character number gives an
 * empty string, while a bad scene number falls back to record 0.
 */
#include "data/namedata.h"

#include <cstdio>
#include <string>

#include "data/tablefile.h"
#include "engine/datafile.h"
#include "engine/log.h"

clNameData gNameData;

namespace {
// Takes an unsigned byte, so the high bytes of multi-byte text compare correctly and the result
// doesn't depend on the locale.
bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

void clNameData::Free() {
  names_.clear();
  names_.shrink_to_fit();
  scenes_.clear();
  scenes_.shrink_to_fit();
}

bool clNameData::Load() {
  Free();
  FilePtr f = OpenDataFile(kTableFolder, "Name.txt", "rt");
  if (!f) {
    AddLogLinef(-1, "找不到名稱描述檔:%s\\Name.txt", kTableFolder);
    return false;
  }
  Bytes text;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.insert(text.end(), buf, buf + n);
  f.reset();
  // The character names stay loaded even if the scene file is then missing and Load returns false.
  LoadNames(text);

  auto scenes = LoadDataFile(kTableFolder, "SceName.dat");
  if (!scenes) {
    AddLogLinef(-1, "找不到場景名稱檔: %s\\SceName.dat", kTableFolder);
    return false;
  }
  LoadSceneNames(*scenes);
  return true;
}

// Appends to the list without clearing it; Load does that beforehand. A name's number is its
// position among the tokens, so line breaks and repeated blanks don't count.
void clNameData::LoadNames(ByteSpan text) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size()) break;
    const size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    const std::string token(reinterpret_cast<const char*>(text.data()) + start, i - start);
    // An overlong name is only logged. It still takes its place in the list, which keeps the
    // numbers of later names unchanged.
    if (token.size() > kNameBytes) AddLogLinef(-1, "人物名稱過長: '%s'", token.c_str());
    std::array<char, kNameBytes + 1> entry{};
    // A token may hold zero bytes; the name ends at the first one.
    CopyField(entry, ByteSpan(text.data() + start, i - start));
    names_.push_back(entry);
  }
}

void clNameData::LoadSceneNames(ByteSpan file) {
  scenes_.clear();
  // The file has no header: its size gives the number of names.
  const size_t count = file.size() / kSceneNameSize;
  scenes_.resize(count);
  for (size_t k = 0; k < count; ++k) CopyField(scenes_[k], file.subspan(k * kSceneNameSize, kSceneNameSize));
}

const char* clNameData::GetName(int32_t n) const {
  if (names_.empty()) {
    AddLogLine("試圖讀取未初始化的名稱資料", -1);
    return "";
  }
  if (n < 0 || n >= GetCount()) {
    AddLogLinef(-1, "試圖讀取範圍外的名稱資料: %d(0-%d)", n, GetCount());
    return "";
  }
  return names_[static_cast<size_t>(n)].data();
}

const char* clNameData::GetSceneName(int32_t n) const {
  if (n >= GetSceneCount()) {
    // A map past the end of the file reads like a negative number: record 0.
    AddLogLinef(-1, "clNameData::GetSceneName超出範圍:%d", n);
    n = 0;
  }
  if (n < 0) n = 0;
  // Tested after the clamping because record 0 doesn't exist in an empty list.
  if (scenes_.empty()) return "";
  return scenes_[static_cast<size_t>(n)].data();
}
