/*
 * Gives the engine sound, music and movie back ends that make no sound and read no files. Calls
 * are written as text into the owning fake's journal, though plain queries such as IsPlaying or
 * IsFrameDue leave no entry, and switches and queues set by a test decide the answers. Devices,
 * buffers, streams and movies hold a reference to the fake that made them and write to it even
 * while being destroyed, so the fake must outlive them. Buffers and streams also share a record
 * with their fake, which can still be read once the object is gone.
 */
#include "media_fakes.h"

#include <algorithm>

#include "engine/movie.h"
#include "engine/music.h"
#include "engine/sound.h"

namespace fake {

namespace {

std::string Fmt(const plat::PcmFormat& f, uint32_t length) {
  return "CreateBuffer(" + std::to_string(f.channels) + "," + std::to_string(f.bitsPerSample) + "," +
         std::to_string(f.samplesPerSecond) + "," + std::to_string(length) + ")";
}

// Uses up one scripted result per call: with a single failure queued, the first call fails and the
// second gets Ok.
plat::BufferResult Next(std::deque<plat::BufferResult>& q) {
  if (q.empty()) return plat::BufferResult::Ok;
  const plat::BufferResult r = q.front();
  q.pop_front();
  return r;
}

class Buffer : public plat::SoundBuffer {
 public:
  Buffer(FakeSound& owner, std::shared_ptr<BufferRecord> record) : owner_(owner), record_(std::move(record)) {
    // Reads the length through record_, because the parameter has been moved from by now.
    scratch_.assign(record_->length, 0);
  }
  ~Buffer() override {
    record_->released = true;
    // Keeps PlayingCount from counting a buffer that was destroyed while playing.
    record_->playing = false;
    owner_.journal.push_back("Release");
  }
  plat::BufferResult Lock(std::span<uint8_t>& first, std::span<uint8_t>& second) override {
    owner_.journal.push_back("Lock");
    const plat::BufferResult r = Next(owner_.lockResults);
    if (r != plat::BufferResult::Ok) return r;
    // With 16 bytes, a split at 10 gives parts of 10 and 6; a split of 0, or of 16 and more, gives
    // the whole buffer and an empty second part.
    const size_t split = owner_.splitLockAt > 0 ? std::min<size_t>(owner_.splitLockAt, scratch_.size()) : scratch_.size();
    first = std::span<uint8_t>(scratch_.data(), split);
    second = std::span<uint8_t>(scratch_.data() + split, scratch_.size() - split);
    return r;
  }
  bool Restore() override {
    owner_.journal.push_back("Restore");
    return !owner_.failRestore;
  }
  bool Unlock() override {
    owner_.journal.push_back("Unlock");
    // A failed unlock leaves the record with the data of the last successful one.
    if (owner_.failUnlock) return false;
    record_->data = scratch_;
    return true;
  }
  plat::BufferResult Play() override {
    owner_.journal.push_back("Play");
    const plat::BufferResult r = Next(owner_.playResults);
    // Nothing ends a sound by itself: playing stays set until Stop, FinishAll or the buffer's
    // destruction.
    if (r == plat::BufferResult::Ok) {
      ++record_->plays;
      record_->playing = true;
    }
    return r;
  }
  bool IsPlaying() override { return record_->playing; }
  void Stop() override {
    owner_.journal.push_back("Stop");
    record_->stopped = true;
    record_->playing = false;
  }

 private:
  FakeSound& owner_;
  std::shared_ptr<BufferRecord> record_;
  std::vector<uint8_t> scratch_;
};

class Device : public plat::SoundDevice {
 public:
  explicit Device(FakeSound& owner) : owner_(owner) {}
  ~Device() override { owner_.journal.push_back("ReleaseDevice"); }
  bool SetNormalCooperation() override {
    owner_.journal.push_back("SetNormalCooperation");
    return !owner_.failCooperation;
  }
  std::unique_ptr<plat::SoundBuffer> CreateBuffer(const plat::PcmFormat& format, uint32_t length) override {
    owner_.journal.push_back(Fmt(format, length));
    // The refused request is already in the journal, but adds no record to buffers.
    if (owner_.failCreateBuffer) return nullptr;
    auto record = std::make_shared<BufferRecord>();
    record->format = format;
    record->length = length;
    owner_.buffers.push_back(record);
    return std::make_unique<Buffer>(owner_, record);
  }

 private:
  FakeSound& owner_;
};

class Stream : public plat::MusicStream {
 public:
  Stream(FakeMusic& owner, std::shared_ptr<StreamRecord> record) : owner_(owner), record_(std::move(record)) {}
  ~Stream() override {
    record_->closed = true;
    owner_.journal.push_back("Close(" + record_->path + ")");
  }
  bool Play() override {
    owner_.journal.push_back("Play(" + record_->path + ")");
    if (owner_.failPlay) return false;
    ++record_->plays;
    return true;
  }

 private:
  FakeMusic& owner_;
  std::shared_ptr<StreamRecord> record_;
};

class Movie : public plat::Movie {
 public:
  Movie(FakeMovies& owner, std::string path, MovieClip clip)
      : owner_(owner), path_(std::move(path)), clip_(std::move(clip)) {
    ++owner_.openMovies;
  }
  ~Movie() override {
    --owner_.openMovies;
    owner_.journal.push_back("Close(" + path_ + ")");
  }
  int32_t Width() const override { return clip_.width; }
  int32_t Height() const override { return clip_.height; }
  int32_t FrameCount() const override { return static_cast<int32_t>(clip_.colours.size()); }
  int32_t CurrentFrame() const override { return current_; }
  bool IsFrameDue() override { return owner_.frameDue; }
  void DecodeFrame() override {
    owner_.journal.push_back("Decode(" + std::to_string(current_) + ")");
    decoded_ = current_;
  }
  // Has no upper limit; decoding past the last frame makes CopyToSurface draw nothing.
  void NextFrame() override {
    owner_.journal.push_back("Next");
    ++current_;
  }
  void CopyToSurface(uint16_t* pixels, int32_t pitchBytes, int32_t width, int32_t height, bool rgb565) override {
    owner_.journal.push_back("Copy");
    // Frames count from 1, and 0 means nothing is decoded yet. The picture follows decoded_, not
    // current_, so it stays the same after NextFrame until the next DecodeFrame.
    if (decoded_ < 1 || decoded_ > FrameCount()) return;
    const uint16_t c = clip_.colours[static_cast<size_t>(decoded_ - 1)];
    // Moves red and green up one bit and leaves blue; green's new lowest bit is 0, so 0x7FFF
    // becomes 0xFFDF.
    const uint16_t v = rgb565 ? static_cast<uint16_t>(((c & 0x7FE0) << 1) | (c & 0x1F)) : c;
    const int32_t w = std::min(clip_.width, width), h = std::min(clip_.height, height);
    for (int32_t y = 0; y < h; ++y) {
      // The pitch is in bytes, so rows are stepped through a byte pointer.
      auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitchBytes);
      std::fill(row, row + w, v);
    }
  }

 private:
  FakeMovies& owner_;
  std::string path_;
  MovieClip clip_;
  int32_t current_ = 1;
  int32_t decoded_ = 0;
};

}  // namespace

std::unique_ptr<plat::SoundDevice> FakeSound::CreateDevice() {
  journal.push_back("CreateDevice");
  if (failCreateDevice) return nullptr;
  ++devicesCreated;
  return std::make_unique<Device>(*this);
}

// Leaves stopped unset and writes no journal entry, which tells a natural end from a Stop call.
void FakeSound::FinishAll() {
  for (auto& b : buffers) b->playing = false;
}

int32_t FakeSound::PlayingCount() const {
  return static_cast<int32_t>(std::count_if(buffers.begin(), buffers.end(), [](auto& b) { return b->playing; }));
}

bool FakeMusic::Init(int32_t rate, int32_t channels) {
  journal.push_back("Init(" + std::to_string(rate) + "," + std::to_string(channels) + ")");
  return !failInit;
}

void FakeMusic::Close() { journal.push_back("CloseLibrary"); }

std::unique_ptr<plat::MusicStream> FakeMusic::OpenStream(const std::string& path, bool loop) {
  journal.push_back("Open(" + path + (loop ? ",loop)" : ")"));
  if (allMissing || missing.count(path)) return nullptr;
  auto record = std::make_shared<StreamRecord>();
  record->path = path;
  record->loop = loop;
  streams.push_back(record);
  return std::make_unique<Stream>(*this, record);
}

const StreamRecord* FakeMusic::Playing() const {
  for (auto& s : streams) {
    // A stream whose Play failed has no plays and is passed over; of several matches, the one
    // opened first wins.
    if (!s->closed && s->plays > 0) return s.get();
  }
  return nullptr;
}

std::unique_ptr<plat::Movie> FakeMovies::Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) {
  journal.push_back("Open(" + path + ")");
  auto it = files.find(path);
  // A clip exactly as large as the limits still opens.
  if (it == files.end() || it->second.width > maxWidth || it->second.height > maxHeight) return nullptr;
  return std::make_unique<Movie>(*this, path, it->second);
}

FakeMedia::FakeMedia() {
  CloseMusic();
  ExitSound();
  plat::SetMedia(plat::Media{&sound, &music, &movies});
}

FakeMedia::~FakeMedia() {
  // Nothing of the game may keep a fake object past this point.
  gMoviePlayer.Reset();
  // These closings must come before the fakes, as members, are destroyed after this body, since
  // closing objects still write to their journals.
  CloseMusic();
  ExitSound();
  plat::SetMedia(plat::Media{});
}

}  // namespace fake
