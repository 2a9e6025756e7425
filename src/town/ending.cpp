#include "town/ending.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "data/flagmap.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "town/city.h"
#include "town/entry_points.h"

clEnding gEnding;

namespace {

constexpr int32_t kPictureX = 48, kPictureY = 48;
constexpr int32_t kTextX = 60;
constexpr std::array<int32_t, clEnding::kTexts> kTextY{423, 453, 483};
// The figures' base frames when the ending opens; figure 4 is the one the
// flag "男女旗標" chooses.
constexpr std::array<int32_t, clEnding::kFigures> kStartFigures{3, 7, 11, -1, 19, 23, 39};
constexpr int32_t kFigureFourFlagged = 15, kFigureFourPlain = 43;

// Tab, line feed, vertical tab, form feed, carriage return and space.
bool IsSeparator(uint8_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }

// How many of the len bytes fit into room bytes without splitting a
// double-byte character (a lead byte of 0x81 or more takes its trail with it;
// a lead byte with nothing after it counts alone).
size_t FitOnBoundary(const uint8_t* s, size_t len, size_t room) {
  size_t pos = 0;
  while (pos < len) {
    const size_t step = (s[pos] >= 0x81 && pos + 1 < len) ? 2 : 1;
    if (pos + step > room) break;
    pos += step;
  }
  return pos;
}

// A token as a line: cut, then every "_" of the first 50 bytes that stands
// first or follows a byte in 1-127 becomes a blank.
clEnding::Line MakeLine(const uint8_t* token, size_t len) {
  clEnding::Line line{};
  const size_t kept = FitOnBoundary(token, len, clEnding::kTextRoom);
  std::memcpy(line.data(), token, kept);
  for (size_t i = 0; i < kept && i < static_cast<size_t>(clEnding::kBlankRuleBytes); ++i) {
    if (token[i] != '_') continue;
    const uint8_t before = i == 0 ? 1 : token[i - 1];
    if (before >= 1 && before <= 127) line[i] = ' ';
  }
  return line;
}

}  // namespace

void clEnding::Reset() {
  bank_.Free();
  lines_.clear();
  lines_.shrink_to_fit();
  background_ = 0;
  figures_.fill(0);
  for (Line& t : texts_) t.fill(0);
  textColour_ = 0;
  counter_ = 0;
}

void clEnding::LoadLines(ByteSpan text) {
  lines_.clear();
  // Only the bytes that can reach a line are kept of a token: one past the
  // room tells where the cut goes.
  std::array<uint8_t, kLineBytes> token{};
  size_t len = 0;
  bool inToken = false;
  for (size_t p = 0; p <= text.size(); ++p) {
    const bool end = p == text.size() || IsSeparator(text[p]);
    if (end) {
      if (inToken) lines_.push_back(MakeLine(token.data(), len));
      inToken = false;
      len = 0;
      continue;
    }
    inToken = true;
    if (len < token.size()) token[len++] = text[p];
  }
}

const char* clEnding::GetLine(int32_t k) const {
  if (k < 0 || k >= GetLineCount()) return "";
  return lines_[static_cast<size_t>(k)].data();
}

void clEnding::Open() {
  PlayMusic(kMusicTrack);
  Release();

  Bytes text;
  {
    FilePtr file = OpenDataFile("Data", "Fin.txt", "rt");
    if (!file) {
      AddLogLinef(-1, "找不到檔案: %s\\%s", "Data", "Fin.txt");
      return;
    }
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) text.insert(text.end(), chunk, chunk + n);
  }
  LoadLines(text);

  std::optional<Bytes> picture = LoadDataFile("Data", "Fin.sf2");
  if (!picture) return;
  bank_.Attach(std::make_shared<const Bytes>(std::move(*picture)), false);

  figures_ = kStartFigures;
  figures_[3] = gFlagMap.GetFlag("男女旗標") ? kFigureFourFlagged : kFigureFourPlain;
  for (Line& t : texts_) t.fill(0);
  background_ = 0;
  textColour_ = 0;
  counter_ = 0;
  gEngine.SetProcess(this);
}

void clEnding::Release() {
  lines_.clear();
  lines_.shrink_to_fit();
  gShowCursor = 1;
  bank_.Free();
  gEngine.SetProcess(&gCity);
}

void clEnding::EnterDrawList() {
  gShowCursor = 0;
  gEngine.AddDraw(this, 0);
}

void clEnding::Draw() {
  const EffectParams none;
  bank_.DrawFrame(&gScreen, kPictureX, kPictureY, background_, none, 0, false);
  const auto step = static_cast<int32_t>((static_cast<uint32_t>(gFrameCount) / 3) % 4);
  for (const int32_t base : figures_)
    if (base >= 0) bank_.DrawFrame(&gScreen, kPictureX, kPictureY, base + step, none, 0, false);
  gFontSettings.textColour = textColour_;
  for (size_t i = 0; i < texts_.size(); ++i) DrawText(&gScreen, kTextX, kTextY[i], texts_[i].data());
}

void clEnding::SetText(int32_t n, int32_t line) {
  const char* source = GetLine(line);
  Line& text = texts_[static_cast<size_t>(n - 1)];
  text.fill(0);
  std::memcpy(text.data(), source, strnlen(source, kTextRoom));
}

void clEnding::ClearTexts() {
  for (Line& t : texts_) t.fill(0);
}

void InstallEnding() {
  gTownEntries.openEnding = [] { gEnding.Open(); };
}
