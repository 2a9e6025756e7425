// Short text templates filled with numbers: each run of one placeholder
// character ("?!@#$%^&*(" for values 0-9) becomes that value, zero-padded to
// the run's length.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class clNumTemplate {
 public:
  static constexpr size_t kMaxLength = 20;
  static constexpr int32_t kValues = 10;

  struct Segment {
    int32_t value = -1;  // -1 for literal text
    std::string text;    // the literal text
    int32_t width = 0;   // the field width of a number
  };

  // False for a null template or one longer than 20 characters (the old
  // segments then stay). Both bytes of a Big5 character are literal text.
  bool Parse(const char* tmpl);
  // The filled text; values holds the 10 numbers.
  std::string Format(const int32_t values[kValues]) const;
  // Writes the filled text, cut to fit, zero-terminated.
  void Format(char* output, size_t outputSize, const int32_t values[kValues]) const;
  void Free() { segments_.clear(); }

  // 0-9 for a placeholder character, else -1.
  static int32_t GetPlaceholderIndex(char c);
  const std::vector<Segment>& GetSegments() const { return segments_; }

 private:
  std::vector<Segment> segments_;
};
