/*
 * Splits a template into runs of literal text and runs of one placeholder, which Format later
 * joins with the numbers filled in. Before a successful Parse there are no segments and the result
 * is empty.
 */
#include "engine/numtemplate.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr char kPlaceholders[] = "?!@#$%^&*(";

bool IsBig5Lead(uint8_t c) { return c >= 0x81 && c <= 0xFE; }
bool IsBig5Trail(uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE); }
}  // namespace

int32_t clNumTemplate::GetPlaceholderIndex(char c) {
  // strchr also matches the terminator, so a zero byte would otherwise count as index 10.
  if (c == 0) return -1;
  const char* p = std::strchr(kPlaceholders, c);
  return p ? static_cast<int32_t>(p - kPlaceholders) : -1;
}

bool clNumTemplate::Parse(const char* tmpl) {
  if (!tmpl) return false;
  const size_t n = std::strlen(tmpl);
  if (n > kMaxLength) return false;
  std::vector<Segment> segments;
  size_t i = 0;
  while (i < n) {
    const uint8_t c = static_cast<uint8_t>(tmpl[i]);
    // A Big5 character (lead and trail byte) is literal, whatever its trail byte.
    const size_t len = (IsBig5Lead(c) && i + 1 < n && IsBig5Trail(static_cast<uint8_t>(tmpl[i + 1]))) ? 2 : 1;
    const int32_t index = len == 2 ? -1 : GetPlaceholderIndex(tmpl[i]);
    if (segments.empty() || segments.back().value != index) segments.push_back(Segment{index, {}, 0});
    Segment& s = segments.back();
    if (index < 0) {
      s.text.append(tmpl + i, len);
    } else {
      ++s.width;
    }
    i += len;
  }
  segments_ = std::move(segments);
  return true;
}

std::string clNumTemplate::Format(const int32_t values[kValues]) const {
  std::string out;
  for (const Segment& s : segments_) {
    if (s.value < 0) {
      out += s.text;
      continue;
    }
    // Widths cannot exceed kMaxLength, so the padded number fits.
    char number[32];
    std::snprintf(number, sizeof number, "%0*d", s.width, values[s.value]);
    // Keeps the leading characters when a number is too wide: at width 2, 5 gives "05" but 1234
    // gives "12".
    out.append(number, std::min<size_t>(static_cast<size_t>(s.width), std::strlen(number)));
  }
  return out;
}

void clNumTemplate::Format(char* output, size_t outputSize, const int32_t values[kValues]) const {
  if (!output || outputSize == 0) return;
  const std::string text = Format(values);
  const size_t n = std::min(text.size(), outputSize - 1);
  std::memcpy(output, text.data(), n);
  output[n] = 0;
}
