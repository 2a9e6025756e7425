#include "engine/log.h"
#include "engine/log_count.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/font.h"
#include "engine/image.h"

std::array<std::array<char, kLogLineBytes>, kLogLines> gLogLines{};

namespace {
std::array<TextPicture, kLogLines> gLogPictures;  // what each line drew last
}  // namespace

namespace {
// Length of the longest prefix of at most max bytes that does not split a
// Big5 double-byte character.
size_t Big5Prefix(const char* text, size_t max) {
  size_t i = 0;
  while (text[i] != 0) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t w = (c >= 0x81 && c <= 0xFE && text[i + 1] != 0) ? 2 : 1;
    if (i + w > max) break;
    i += w;
  }
  return i;
}
}  // namespace

namespace {
uint64_t gLogPushCount = 0;
}  // namespace

uint64_t GetLogPushCount() { return gLogPushCount; }

void AddLogLine(const char* text, int line) {
  if (text == nullptr) text = "";
  // The text may be one of the log's own lines, which the push below moves.
  char copy[kLogLineBytes];
  const size_t n = Big5Prefix(text, kLogLineBytes - 1);
  std::memcpy(copy, text, n);
  copy[n] = 0;
  char* target;
  if (line >= 0 && line < kLogLines) {
    target = gLogLines[line].data();
  } else {
    ++gLogPushCount;
    for (int k = kLogLines - 1; k > 0; --k) gLogLines[k] = gLogLines[k - 1];
    target = gLogLines[0].data();
  }
  std::memcpy(target, copy, n + 1);
}

void AddLogLinef(int line, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  AddLogLine(buffer, line);
}

void ClearLog() {
  for (auto& l : gLogLines) l.fill(0);
}

std::string GetLogLine(int line) {
  if (line < 0 || line >= kLogLines) return {};
  return std::string(gLogLines[line].data());
}

void DrawLogLine(clImage* dst, int line, int32_t x, int32_t y) {
  if (dst == nullptr || dst->GetBytesPerPixel() != 2 || line < 0 || line >= kLogLines) return;
  gLogPictures[line].Draw(dst->GetPixels(), dst->GetWidth(), x, y, gLogLines[line].data(), dst->GetHeight());
}
