/*
 * Decodes an MP3 image held in memory by letting mpg123 read it through callbacks. Open keeps the
 * bytes, fixes the output format and attaches the callbacks; Read then pulls samples until the
 * stream ends or, when looping, rewinds it. The ended flag starts true and is cleared only after
 * Open's last check, so Read gives 0 after a failed Open.
 */
#include "platform/mp3_decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <cstring>
#include <mutex>

namespace plat {

namespace {
// Points into the decoder's own file_ and pos_, which must stay in place while the handle is open.
struct MemoryFile {
  const std::vector<uint8_t>* data = nullptr;
  size_t* pos = nullptr;
};
}  // namespace

struct Mp3Decoder::Handle {
  mpg123_handle* mh = nullptr;
  MemoryFile file;
};

namespace {

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

// The decoder reads the file image through these, as if from a file.
mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t bytes);
off_t SeekMemory(void* handle, off_t offset, int whence);

mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t bytes) {
  auto* f = static_cast<MemoryFile*>(handle);
  const size_t left = f->data->size() - *f->pos;
  // At the end of the image this is 0, which mpg123 takes as end of file; with 2 bytes left and 4
  // asked for, it is 2.
  const size_t n = std::min(left, bytes);
  if (n > 0) std::memcpy(buffer, f->data->data() + *f->pos, n);
  *f->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off_t>(*f->pos);
  else if (whence == SEEK_END) base = static_cast<off_t>(f->data->size());
  const off_t target = base + offset;
  // The end itself is a valid position, but one past it would make the unsigned subtraction in
  // ReadMemory wrap round.
  if (target < 0 || target > static_cast<off_t>(f->data->size())) return -1;
  *f->pos = static_cast<size_t>(target);
  return target;
}

}  // namespace

Mp3Decoder::Mp3Decoder() : h_(new Handle) {}

Mp3Decoder::~Mp3Decoder() {
  if (h_->mh) {
    mpg123_close(h_->mh);
    mpg123_delete(h_->mh);
  }
  delete h_;
}

bool Mp3Decoder::Open(std::vector<uint8_t> file, int32_t outputRate, bool loop) {
  InitLibrary();
  // The old handle reads from file_, so it is closed before the new image replaces that.
  if (h_->mh) {
    mpg123_close(h_->mh);
    mpg123_delete(h_->mh);
    h_->mh = nullptr;
  }
  ended_ = true;
  file_ = std::move(file);
  pos_ = 0;
  loop_ = loop;
  h_->file = MemoryFile{&file_, &pos_};
  if (outputRate <= 0) return false;
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return false;
  // Stored before the steps that can fail, so that after an early return the next Open or the
  // destructor frees it.
  h_->mh = mh;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  // One output format whatever the file holds: the decoder converts the rate
  // and makes mono stereo.
  mpg123_format_none(mh);
  if (mpg123_format(mh, outputRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) return false;
  if (mpg123_replace_reader_handle(mh, ReadMemory, SeekMemory, nullptr) != MPG123_OK) return false;
  if (mpg123_open_handle(mh, &h_->file) != MPG123_OK) return false;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return false;
  if (rate != outputRate || channels != 2 || encoding != MPG123_ENC_SIGNED_16) return false;
  rate_ = outputRate;
  ended_ = false;
  return true;
}

size_t Mp3Decoder::Read(int16_t* stereo, size_t frames) {
  if (!h_->mh || ended_) return 0;
  size_t done = 0;
  bool decodedThisPass = true;
  while (done < frames) {
    size_t bytes = 0;
    // A frame is 2 samples or 4 bytes: with 100 of 512 frames done, this writes from stereo + 200
    // and asks for 1648 bytes.
    const int r = mpg123_read(h_->mh, stereo + done * 2, (frames - done) * 4, &bytes);
    done += bytes / 4;
    if (bytes > 0) decodedThisPass = true;
    if (r == MPG123_OK || r == MPG123_NEW_FORMAT) continue;
    // A pass that yields no bytes after a rewind ends the stream, or the loop would never finish.
    // The flag starts true so that a call beginning exactly at the end can still rewind.
    if (r == MPG123_DONE && loop_ && decodedThisPass) {
      // Start again from the first frame; the stream goes on seamlessly.
      if (mpg123_seek(h_->mh, 0, SEEK_SET) < 0) {
        ended_ = true;
        break;
      }
      decodedThisPass = false;
      continue;
    }
    ended_ = true;
    break;
  }
  return done;
}

}  // namespace plat
