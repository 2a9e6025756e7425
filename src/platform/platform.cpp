/*
 * Keeps the process-wide set of back end pointers, which SetPlatform copies without taking
 * ownership, and converts Big5 text through iconv.
 */
#include "platform/platform.h"

#include <iconv.h>

namespace plat {

namespace {
Platform& Instance() {
  static Platform p;
  return p;
}
}  // namespace

Platform& GetPlatform() { return Instance(); }
void SetPlatform(const Platform& platform) { Instance() = platform; }

std::string Big5ToUtf8(const std::string& big5) {
  iconv_t cd = iconv_open("UTF-8", "BIG5");
  if (cd == reinterpret_cast<iconv_t>(-1)) return big5;
  std::string out;
  out.resize(big5.size() * 4 + 4);
  char* in = const_cast<char*>(big5.data());
  size_t inLeft = big5.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    // iconv moves both pointers past what it converted, so after an error they stand at the
    // offending byte: "A", 0xFF, "B" becomes "A?B".
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
      // Skip a byte that is not Big5 and go on.
      if (outLeft > 0) { *dst++ = '?'; --outLeft; }
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace plat
