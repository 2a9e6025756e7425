#include "engine/clstring.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kFormatBuffer = 100;

// True for a format with exactly one integer conversion (flags, width and
// precision allowed; no '*', no length modifier) and any "%%".
bool IsOneIntFormat(const char* f) {
  int conversions = 0;
  for (const char* p = f; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (!*p || !std::strchr("diuxXoc", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

}  // namespace

bool clString::Set(const char* text) {
  if (!text) return false;
  const size_t n = std::strlen(text);
  auto copy = std::make_unique<char[]>(n + 1);
  std::memcpy(copy.get(), text, n + 1);
  text_ = std::move(copy);
  return true;
}

bool clString::Format(int32_t value, const char* format) {
  if (!format || !IsOneIntFormat(format)) return false;
  char buffer[kFormatBuffer];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buffer, sizeof buffer, format, value);
#pragma GCC diagnostic pop
  return Set(buffer);
}

void clString::Copy(const clString& other) {
  // Copying a string onto itself keeps it (freeing first would lose it).
  if (&other == this) return;
  Free();
  if (other.text_) Set(other.text_.get());
}
