// The message texts: reading a town's or map's text file into messages of
// tokens, number operands, digit-by-digit numbers and plain texts.
#include "dialogue/message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/datafile.h"
#include "engine/font.h"
#include "engine/log.h"

clMessage gMessage;

namespace {

// The bytes that separate tokens: tab, line feed, vertical tab, form feed,
// carriage return and space.
bool IsSeparator(int c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }

// How many bytes of s (len bytes) fit into room bytes without splitting a
// double-byte character. A lead byte with nothing after it counts alone.
size_t FitOnBoundary(const char* s, size_t len, size_t room) {
  size_t pos = 0;
  while (pos < len) {
    const size_t step = (static_cast<uint8_t>(s[pos]) >= 0x80 && pos + 1 < len) ? 2 : 1;
    if (pos + step > room) break;
    pos += step;
  }
  return pos;
}

const std::string kEmpty;

}  // namespace

clMessage::clMessage() = default;

clMessage::~clMessage() {
  Release();
  face_.Free();
}

void clMessage::Release() {
  messages_.clear();
  ClearShown();
}

void clMessage::ClearShown() {
  shown_.clear();
  shownCount_ = 0;
}

void clMessage::Reset() {
  Release();
  face_.Free();
  covered_ = nullptr;
  faceFrame_ = 0;
  originX_ = originY_ = 0;
  maxLines_ = 4;
  firstVisible_ = current_ = revealPos_ = 0;
  defaultDelay_ = delay_ = 1;
  delayCounter_ = 0;
  pauseTime_ = kPauseTime;
  pauseCounter_ = 0;
  textColour_ = 0x7FFF;
  backColour_ = 0;
  shadowColour_ = 1;
  outline_ = smoothing_ = 0;
  singleAdvance_ = 14;
  doubleAdvance_ = 24;
  lineHeight_ = 24;
  shadowX_ = 1;
  shadowY_ = 0;
  finished_ = 1;
  pause_ = 0;
  normalSpeed_ = 1;
  state_ = kText;
  highlight_ = optionCount_ = line_ = 0;
  listStart_ = -1;
  selTextColour_ = selBackColour_ = 0;
  selShadowColour_ = 1;
}

bool clMessage::Load(const char* folder, const char* name) {
  Release();
  if (folder == nullptr || name == nullptr) return false;
  FilePtr file = OpenDataFile(folder, name, "rt");
  if (!file) return false;
  Bytes text;
  uint8_t chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) text.insert(text.end(), chunk, chunk + n);
  return LoadFrom(text);
}

bool clMessage::LoadFrom(ByteSpan text) {
  Release();
  std::vector<std::string> collecting;
  std::string token;
  bool tooMany = false;
  // A token is complete: "EN" closes the message being collected, anything
  // else joins it (at most 256 tokens a message).
  auto flush = [&]() {
    if (token.empty()) return;
    if (token.size() > static_cast<size_t>(kMaxTokenBytes)) {
      token.resize(FitOnBoundary(token.data(), token.size(), kMaxTokenBytes));
    }
    if (token == "EN") {
      messages_.push_back(std::move(collecting));
      collecting.clear();
    } else if (collecting.size() >= static_cast<size_t>(kMaxTokens)) {
      tooMany = true;
    } else {
      collecting.push_back(token);
    }
    token.clear();
  };
  for (size_t p = 0; p < text.size() && !tooMany; ++p) {
    const uint8_t c = text[p];
    if (IsSeparator(c)) {
      flush();
    } else if (token.size() <= static_cast<size_t>(kMaxTokenBytes)) {
      // One byte past the limit is enough to find where the cut goes.
      token.push_back(static_cast<char>(c));
    }
  }
  if (!tooMany) flush();
  if (tooMany) {
    AddLogLinef(-1, "第%d段訊息欄過長", static_cast<int>(messages_.size()));
    Release();
    return false;
  }
  // The tail after the last "EN" belongs to no message.

  originX_ = originY_ = 0;
  ClearShown();
  normalSpeed_ = 1;
  defaultDelay_ = 1;
  delay_ = 1;
  finished_ = 1;
  pause_ = 0;
  pauseTime_ = kPauseTime;
  textColour_ = 0x7FFF;
  backColour_ = 0;
  shadowColour_ = 1;
  outline_ = 0;
  smoothing_ = 0;
  selTextColour_ = 0;
  selBackColour_ = 0;
  selShadowColour_ = 1;
  singleAdvance_ = gFontSettings.halfAdvance;
  doubleAdvance_ = gFontSettings.fullAdvance;
  lineHeight_ = gFontSettings.lineAdvance;
  shadowX_ = gFontSettings.shadowX;
  shadowY_ = gFontSettings.shadowY;
  state_ = kText;
  optionCount_ = 0;
  listStart_ = -1;
  covered_ = nullptr;
  return true;
}

int32_t clMessage::GetTokenCount(int32_t n) const {
  if (n < 0 || n >= GetMessageCount()) return 0;
  return static_cast<int32_t>(messages_[static_cast<size_t>(n)].size());
}

const std::string& clMessage::GetToken(int32_t n, int32_t i) const {
  if (i < 0 || i >= GetTokenCount(n)) return kEmpty;
  return messages_[static_cast<size_t>(n)][static_cast<size_t>(i)];
}

const std::string& clMessage::GetShownToken(int32_t i) const {
  if (i < 0 || i >= shownCount_) return kEmpty;
  return shown_[static_cast<size_t>(i)];
}

int32_t clMessage::GetNumber(int32_t i) const {
  if (i < 0 || i >= shownCount_) {
    AddLogLine("clMessage::GetNumber 嘗試讀取超出資料長度的值", -1);
    return 0;
  }
  const std::string& t = shown_[static_cast<size_t>(i)];
  for (char c : t) {
    if (!((c >= '0' && c <= '9') || c == '-' || c == 'x')) {
      AddLogLinef(-1, "clMessage::GetNumber 嘗試讀取非數字: %s", t.c_str());
      return 0;
    }
  }
  // The decimal number at the start: an optional minus and digits, held
  // inside the 32-bit range.
  size_t p = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) p = 1;
  int64_t v = 0;
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; p < t.size() && t[p] >= '0' && t[p] <= '9'; ++p) v = std::min<int64_t>(v * 10 + (t[p] - '0'), kLimit);
  if (negative) return static_cast<int32_t>(-v);
  return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

void clMessage::NumStr(int32_t value, const char* table, char* out, size_t capacity) {
  if (table == nullptr || std::strlen(table) < 22) {
    AddLogLine("clMessage::NumStr 輸入字串長度不合", -1);
    if (out != nullptr && capacity > 0) out[0] = 0;
    return;
  }
  if (out == nullptr || capacity == 0) return;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  size_t o = 0;
  for (const char* c = digits; *c != 0 && o + 2 < capacity; ++c) {
    const size_t glyph = *c == '-' ? 0 : static_cast<size_t>(*c - '0') + 1;
    out[o++] = table[2 * glyph];
    out[o++] = table[2 * glyph + 1];
  }
  out[o] = 0;
}

void clMessage::GetText(int32_t n, char* buffer, size_t capacity) const {
  if (buffer == nullptr || capacity == 0) return;
  std::string text;
  if (n < 0 || n >= GetMessageCount()) {
    char line[64];
    std::snprintf(line, sizeof line, "不正確的編號:%d(Max%d)", static_cast<int>(n), static_cast<int>(GetMessageCount()));
    text = line;
  } else {
    for (const std::string& t : messages_[static_cast<size_t>(n)]) {
      if (t == "CR") {
        text += "\n\r";
      } else {
        text += t;
      }
    }
    // "_" is a blank; the trail byte of a double-byte character stays.
    for (size_t p = 0; p < text.size();) {
      if (static_cast<uint8_t>(text[p]) >= 0x80) {
        p += 2;
      } else {
        if (text[p] == '_') text[p] = ' ';
        ++p;
      }
    }
  }
  const size_t kept = FitOnBoundary(text.data(), text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), kept);
  buffer[kept] = 0;
}
