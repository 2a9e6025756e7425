/*
 * Turns a folder and a file name into bytes or a stream, and reads the sectioned container held in
 * such bytes. Both loaders check the two names, then try the folder's archive; once that opens, it
 * alone decides, and a member it lacks is not looked for as a loose file. Loose paths and archives
 * are found below gBaseDir one path component at a time. The section readers build on each other:
 * the record is checked first, then the offset it gives, and only then is a span cut.
 */
#include "engine/datafile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <strings.h>

#include "engine/settings.h"

namespace {

// The header is as long as one directory record, so the directory starts at 10 + 39 = 49.
constexpr size_t kArchiveHeaderOffset = 10;
// Fields used from a record: size at byte 2, name at bytes 10 to 34, data offset at bytes 35 to
// 38.
constexpr size_t kRecordSize = 39;
constexpr size_t kNameField = 25;

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::optional<Bytes> ReadWhole(std::FILE* f) {
  // Only a regular file has a length; a folder opens for reading too.
  struct stat st{};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
  long len = std::ftell(f);
  if (len < 0 || std::fseek(f, 0, SEEK_SET) != 0) return std::nullopt;
  Bytes out(static_cast<size_t>(len));
  // A read that falls short of the measured length fails as a whole, so no caller gets a
  // half-filled buffer. An empty file gives empty bytes, not nullopt.
  if (len > 0 && std::fread(out.data(), 1, out.size(), f) != out.size()) return std::nullopt;
  return out;
}

FilePtr OpenArchive(std::string_view folder) {
  std::string name(folder);
  name += ".dat";
  return OpenFileNoCase(gBaseDir, name, "rb");
}

// Finds a member in an open archive: the first entry in directory order whose
// upper-case name equals the requested one upper-cased (ASCII letters only,
// at most 25 bytes compared).
std::optional<Bytes> ReadMember(std::FILE* archive, std::string_view wanted) {
  uint8_t header[kRecordSize];
  if (std::fseek(archive, kArchiveHeaderOffset, SEEK_SET) != 0) return std::nullopt;
  if (std::fread(header, 1, kRecordSize, archive) != kRecordSize) return std::nullopt;
  const uint32_t count = LeReader{ByteSpan(header, kRecordSize)}.U32(2);
  if (std::fseek(archive, 0, SEEK_END) != 0) return std::nullopt;
  const long fileSize = std::ftell(archive);
  if (fileSize < 0) return std::nullopt;
  // Multiplied in 64 bits and compared with the file size before the directory is allocated, so a
  // corrupt count can neither wrap the product nor ask for a huge buffer.
  const uint64_t dirBytes = static_cast<uint64_t>(count) * kRecordSize;
  if (dirBytes > static_cast<uint64_t>(fileSize)) return std::nullopt;
  Bytes dir(static_cast<size_t>(dirBytes));
  if (std::fseek(archive, kArchiveHeaderOffset + kRecordSize, SEEK_SET) != 0) return std::nullopt;
  if (!dir.empty() && std::fread(dir.data(), 1, dir.size(), archive) != dir.size()) return std::nullopt;

  // The spare byte keeps the key zero-terminated at full length. A stored name may fill all 25
  // bytes without a terminator, which is why the comparison below is bounded.
  char key[kNameField + 1] = {};
  const size_t keyLen = std::min(wanted.size(), kNameField);
  for (size_t i = 0; i < keyLen; ++i) {
    char c = wanted[i];
    key[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  for (uint32_t e = 0; e < count; ++e) {
    const uint8_t* rec = dir.data() + static_cast<size_t>(e) * kRecordSize;
    const char* name = reinterpret_cast<const char*>(rec + 10);
    if (std::strncmp(name, key, kNameField) != 0) continue;
    // A name longer than the field can only match a stored name that fills it.
    if (wanted.size() > kNameField) continue;
    LeReader r{ByteSpan(rec, kRecordSize)};
    const uint32_t size = r.U32(2);
    const uint32_t offset = r.U32(35);
    // The 64-bit sum cannot wrap for an offset near the 32-bit limit. A matching entry that points
    // outside the file ends the search; later entries of the same name are not tried.
    if (static_cast<uint64_t>(offset) + size > static_cast<uint64_t>(fileSize)) return std::nullopt;
    Bytes out(size);
    if (std::fseek(archive, static_cast<long>(offset), SEEK_SET) != 0) return std::nullopt;
    if (size > 0 && std::fread(out.data(), 1, size, archive) != size) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace

// Refuses both kinds of separator, so a name stays one path component, and refuses ".." anywhere,
// so "a..b" fails too.
bool IsSafeDataName(std::string_view name) {
  if (name.empty()) return false;
  // A zero byte would end the path early, leaving a folder's name.
  if (name.find('\0') != std::string_view::npos) return false;
  if (name.find('/') != std::string_view::npos) return false;
  if (name.find('\\') != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  return true;
}

// Each component is tried as spelled, and the folder is scanned only when that fails. For
// "data/word.fnt" the first round may settle on "Data", and the second then searches inside it.
// Empty components are refused, so a leading, doubled or trailing slash gives an empty result.
std::string FindFileNoCase(const std::string& dir, std::string_view relative) {
  std::string current = dir.empty() ? std::string(".") : dir;
  size_t pos = 0;
  while (pos <= relative.size()) {
    size_t slash = relative.find('/', pos);
    std::string_view part = relative.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (part.empty() || part == "." || part == "..") return {};
    std::string exact = current + "/" + std::string(part);
    std::string found;
    if (std::FILE* probe = std::fopen(exact.c_str(), "rb")) {
      std::fclose(probe);
      found = exact;
    } else if (DIR* d = opendir(current.c_str())) {
      // If several entries differ only by case, the first one the directory returns wins.
      while (dirent* ent = readdir(d)) {
        if (EqualsNoCase(ent->d_name, part)) {
          found = current + "/" + ent->d_name;
          break;
        }
      }
      closedir(d);
    }
    if (found.empty()) return {};
    current = found;
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return current;
}

// An existing file is opened under its stored spelling even for writing, so no second file
// differing only by case appears beside it.
FilePtr OpenFileNoCase(const std::string& dir, std::string_view relative, const char* mode) {
  std::string path = FindFileNoCase(dir, relative);
  if (path.empty()) {
    // Writing modes create the file under its given name.
    if (mode[0] == 'w' || mode[0] == 'a') return FilePtr(std::fopen((dir + "/" + std::string(relative)).c_str(), mode));
    return nullptr;
  }
  return FilePtr(std::fopen(path.c_str(), mode));
}

std::string GetDataDir(std::string_view) { return gBaseDir; }

std::optional<Bytes> LoadDataFile(std::string_view folder, std::string_view name) {
  if (!IsSafeDataName(name) || !IsSafeDataName(folder)) return std::nullopt;
  if (FilePtr archive = OpenArchive(folder)) {
    return ReadMember(archive.get(), name);
  }
  std::string rel = std::string(folder) + "/" + std::string(name);
  FilePtr loose = OpenFileNoCase(gBaseDir, rel, "rb");
  if (!loose) return std::nullopt;
  return ReadWhole(loose.get());
}

FilePtr OpenDataFile(std::string_view folder, std::string_view name, const char* mode) {
  if (!IsSafeDataName(name) || !IsSafeDataName(folder)) return nullptr;
  if (FilePtr archive = OpenArchive(folder)) {
    std::optional<Bytes> member = ReadMember(archive.get(), name);
    if (!member) return nullptr;
    FilePtr tmp(std::tmpfile());
    if (!tmp) return nullptr;
    if (!member->empty() && std::fwrite(member->data(), 1, member->size(), tmp.get()) != member->size()) return nullptr;
    // Writing left the position at the end; without this the caller's first read would find
    // nothing.
    std::rewind(tmp.get());
    return tmp;
  }
  std::string rel = std::string(folder) + "/" + std::string(name);
  return OpenFileNoCase(gBaseDir, rel, mode);
}

int32_t GetSectionCount(ByteSpan file) {
  LeReader r{file};
  int32_t n = r.I32(0);
  return r.ok ? n : -1;
}

std::optional<SectionRecord> GetSection(ByteSpan file, int32_t s) {
  if (file.data() == nullptr || s < 0) return std::nullopt;
  const int32_t count = GetSectionCount(file);
  if (s >= count) return std::nullopt;
  LeReader r{file};
  // Section records of 16 bytes follow an 8-byte header. For s = 2 the record starts at 8 + 2 * 16
  // = 40, with its data offset at 40 and its count at 44.
  const size_t off = 8 + static_cast<size_t>(s) * 16;
  if (!r.Has(off, 16)) return std::nullopt;
  return SectionRecord{r.U32(off), r.I32(off + 4)};
}

std::optional<size_t> GetSectionDataOffset(ByteSpan file, int32_t s) {
  auto sec = GetSection(file, s);
  if (!sec || sec->dataOffset == 0 || sec->dataOffset >= file.size()) return std::nullopt;
  return sec->dataOffset;
}

std::optional<ByteSpan> GetSectionData(ByteSpan file, int32_t s) {
  auto off = GetSectionDataOffset(file, s);
  if (!off) return std::nullopt;
  return file.subspan(*off);
}

std::optional<size_t> GetSectionRecordOffset(ByteSpan file, int32_t s, int32_t j) {
  auto sec = GetSection(file, s);
  if (!sec || j < 0 || j >= sec->count) return std::nullopt;
  LeReader r{file};
  // The section's data begins with 4-byte offsets counted from the start of the file. With
  // dataOffset 100 and j = 3 the entry lies at 112 and the file must reach 116. The 64-bit sum
  // keeps large offsets from wrapping past that check.
  const uint64_t entry = static_cast<uint64_t>(sec->dataOffset) + static_cast<uint64_t>(j) * 4;
  if (sec->dataOffset == 0 || entry + 4 > file.size()) return std::nullopt;
  const uint32_t recOff = r.U32(static_cast<size_t>(entry));
  if (recOff == 0 || recOff >= file.size()) return std::nullopt;
  return recOff;
}

std::optional<ByteSpan> GetSectionRecord(ByteSpan file, int32_t s, int32_t j) {
  auto off = GetSectionRecordOffset(file, s, j);
  if (!off) return std::nullopt;
  return file.subspan(*off);
}
