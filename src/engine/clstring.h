// An owned, zero-terminated text (empty when it holds none).
#pragma once
#include <cstdint>
#include <memory>

class clString {
 public:
  clString() = default;
  clString(const clString& other) { Copy(other); }
  clString& operator=(const clString& other) {
    if (this != &other) Copy(other);
    return *this;
  }

  // False for null; otherwise a copy of the text becomes the string.
  bool Set(const char* text);
  // Formats one number with a format of the program's own (one integer
  // conversion such as "%d" or "%03d", with any literal text around it).
  // Any other format is refused: false, and the string is left as it was.
  bool Format(int32_t value, const char* format);
  // Frees its own text, then copies the other's text when it has one.
  void Copy(const clString& other);
  void Free() { text_.reset(); }

  // Null when empty.
  const char* Get() const { return text_.get(); }
  bool IsEmpty() const { return !text_; }

 private:
  std::unique_ptr<char[]> text_;
};
