#include "battle/saved_game.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "battle/campaign.h"
#include "engine/datafile.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "platform/save_file.h"

namespace saved_game {

namespace {
// No save comes near this; a larger file is read only this far (and then
// fails its size check) rather than taking the memory it asks for.
constexpr size_t kMaxFileBytes = 16u << 20;
}  // namespace

int32_t ReadI32(ByteSpan in, size_t at) {
  LeReader r{in};
  return r.I32(at);
}

void WriteI32(Bytes& out, size_t at, int32_t v) { PutI32(out, at, v); }

bool TownStands(int32_t town) {
  if (town < 1) return false;
  char dat[32], txt[32];
  std::snprintf(dat, sizeof dat, "City%02d.dat", static_cast<int>(town));
  std::snprintf(txt, sizeof txt, "City%02d.txt", static_cast<int>(town));
  return LoadDataFile("City", dat).has_value() && LoadDataFile("City", txt).has_value();
}

size_t CheckRecord(ByteSpan file) {
  if (file.size() < kFixedSize) return 0;
  const int32_t n = ReadI32(file, kCountAt);
  if (n < 0 || n > kMaxMembers) return 0;
  const size_t size = RecordSize(n);
  return size <= file.size() ? size : 0;
}

int64_t PlaySeconds(int32_t storedRating) {
  // A kept rating is never below the constant; a damaged one reads as no time.
  return std::max<int64_t>(0, (static_cast<int64_t>(storedRating) + kMoneyBias) / 25);
}

std::optional<Bytes> ReadSaveFile(const std::string& name) {
  const std::string path = FindFileNoCase(gBaseDir, name);
  if (path.empty()) return std::nullopt;
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) return std::nullopt;
  struct stat st {};
  if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const size_t want = std::min(static_cast<size_t>(st.st_size), kMaxFileBytes + 1);
  Bytes data(want);
  const size_t got = want == 0 ? 0 : std::fread(data.data(), 1, want, f.get());
  data.resize(got);
  return data;
}

bool SaveFileExists(const std::string& name) { return !FindFileNoCase(gBaseDir, name).empty(); }

bool WriteSaveFile(const std::string& name, const Bytes& data) {
  if (plat::WriteSaveFile(gBaseDir, name, data.data(), data.size())) return true;
  AddLogLinef(-1, "無法寫入存檔: %s", name.c_str());
  return false;
}

void LogBadSave(const std::string& name) { AddLogLinef(-1, "存檔資料不正確: %s", name.c_str()); }

}  // namespace saved_game
