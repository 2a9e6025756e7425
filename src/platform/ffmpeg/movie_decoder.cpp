#include "platform/ffmpeg/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <ctime>
#include <type_traits>
#include <utility>
#include <vector>

namespace plat {

namespace {

struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

// The sound rates a movie may have, in samples per second.
constexpr int kLowestSoundRate = 1000;
constexpr int kHighestSoundRate = 384000;

// The largest picture a decoder may make, in pixels.
int64_t MaxPixels(int32_t maxWidth, int32_t maxHeight) {
  return static_cast<int64_t>(std::max(maxWidth, 1)) * std::max(maxHeight, 1);
}

std::unique_ptr<AVCodecContext, CodecCloser> OpenDecoder(AVStream* stream, int64_t maxPixels) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  std::unique_ptr<AVCodecContext, CodecCloser> ctx(avcodec_alloc_context3(codec));
  if (!ctx) return nullptr;
  if (avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
  ctx->thread_count = 1;
  if (maxPixels > 0) ctx->max_pixels = maxPixels;
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
  return ctx;
}

class FfmpegMovie : public Movie {
 public:
  FfmpegMovie(MovieClock clock, AudioSink* sink, MovieReport report)
      : clock_(std::move(clock)), sink_(sink), report_(std::move(report)) {}
  ~FfmpegMovie() override {
    if (sink_ && audio_) sink_->ClearAudio();
  }

  bool Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) {
    // Movies are local files only: the name is never read as a network or
    // other protocol address, and nothing inside the file may reach one.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    format_.reset(raw);
    // A picture larger than the display is refused before anything of its
    // size is made: first as its header declares it, then as the decoder
    // finds it. Looking into the streams decodes a little; no decoder may
    // make a picture of more pixels than the display has.
    const int64_t maxPixels = MaxPixels(maxWidth, maxHeight);
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
      const AVCodecParameters* par = raw->streams[i]->codecpar;
      if (par->codec_type == AVMEDIA_TYPE_VIDEO && !Fits(path, par->width, par->height, maxWidth, maxHeight)) {
        return false;
      }
    }
    std::vector<AVDictionary*> probeOptions(raw->nb_streams, nullptr);
    for (AVDictionary*& o : probeOptions) av_dict_set_int(&o, "max_pixels", maxPixels, 0);
    const int found = avformat_find_stream_info(raw, probeOptions.empty() ? nullptr : probeOptions.data());
    for (AVDictionary*& o : probeOptions) av_dict_free(&o);
    if (found < 0) return false;
    videoIndex_ = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex_ < 0) return false;
    AVStream* vs = raw->streams[videoIndex_];
    if (!Fits(path, vs->codecpar->width, vs->codecpar->height, maxWidth, maxHeight)) return false;
    video_ = OpenDecoder(vs, maxPixels);
    if (!video_ || video_->width <= 0 || video_->height <= 0) return false;
    if (!Fits(path, video_->width, video_->height, maxWidth, maxHeight)) return false;
    width_ = video_->width;
    height_ = video_->height;

    AVRational rate = vs->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = vs->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
    frameRate_ = rate;
    if (vs->nb_frames > 0) {
      frameCount_ = static_cast<int32_t>(std::min<int64_t>(vs->nb_frames, INT32_MAX));
    } else if (raw->duration > 0) {
      const double seconds = static_cast<double>(raw->duration) / AV_TIME_BASE;
      frameCount_ = std::max(1, static_cast<int32_t>(std::lround(seconds * av_q2d(rate))));
    } else {
      frameCount_ = INT32_MAX;  // found out at the end of the file
    }

    if (sink_ && sink_->Rate() > 0) OpenAudio();
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    pending_.reset(av_packet_alloc());
    if (!frame_ || !packet_ || !pending_) return false;
    // The picture converter works in blocks of pixels: it writes past the
    // end of a row whose width is not a multiple of its block, and leaves the
    // last pixels out when the row has no room for the whole block. Rows are
    // given room for a multiple of 32 pixels, and the picture 64 bytes to
    // spare after its last row.
    rgbStride_ = ((width_ + 31) / 32 * 32 * 3 + 63) / 64 * 64;
    rgb_.assign(static_cast<size_t>(rgbStride_) * height_ + 64, 0);
    return true;
  }

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  int32_t FrameCount() const override { return frameCount_; }
  int32_t CurrentFrame() const override { return current_; }

  // The movie's time starts with its first picture, however long after the
  // opening that is decoded: frame n falls due (n - 1) frame periods later.
  bool IsFrameDue() override {
    if (!started_) return true;
    const int64_t due = start_ + static_cast<int64_t>(current_ - 1) * 1000000 * frameRate_.den / frameRate_.num;
    return Now() >= due;
  }

  void DecodeFrame() override {
    if (!started_) {
      started_ = true;
      start_ = Now();
    }
    if (ReceivePicture()) return;
    // The file holds fewer pictures than it said: this one is the last.
    frameCount_ = current_;
  }

  void NextFrame() override {
    if (current_ < INT32_MAX) ++current_;
  }

  void CopyToSurface(uint16_t* pixels, int32_t pitchBytes, int32_t width, int32_t height, bool rgb565) override {
    const int32_t w = std::min({width_, width, pitchBytes / 2});
    const int32_t h = std::min(height_, height);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = rgb_.data() + static_cast<size_t>(y) * rgbStride_;
      uint16_t* dst = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitchBytes);
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t r = src[0], g = src[1], b = src[2];
        src += 3;
        dst[x] = rgb565 ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                        : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      }
    }
  }

 private:
  // False, with a line for the log, for a picture wider or taller than the
  // display allows.
  bool Fits(const std::string& path, int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight) const {
    if (width <= maxWidth && height <= maxHeight) return true;
    if (report_) {
      const size_t slash = path.find_last_of('/');
      const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
      report_("影片畫面過大: " + name + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
    }
    return false;
  }

  int64_t Now() const {
    if (clock_) return clock_();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }

  void OpenAudio() {
    const int index = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    if (index < 0) return;
    audio_ = OpenDecoder(format_->streams[index], 0);
    if (!audio_) return;
    // Sound is resampled to the sink's rate; a rate far above any real
    // recording would make the resampler's filter gigabytes long and keep it
    // busy for seconds on each picture, so such a movie plays without sound.
    if (audio_->sample_rate < kLowestSoundRate || audio_->sample_rate > kHighestSoundRate) {
      audio_.reset();
      return;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in{};
    if (audio_->ch_layout.nb_channels > 0) {
      av_channel_layout_copy(&in, &audio_->ch_layout);
    } else {
      av_channel_layout_default(&in, 1);
    }
    SwrContext* swr = nullptr;
    const int ok = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, sink_->Rate(), &in, audio_->sample_fmt,
                                       audio_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (ok < 0 || !swr || swr_init(swr) < 0) {
      swr_free(&swr);
      audio_.reset();
      return;
    }
    resampler_.reset(swr);
    audioIndex_ = index;
  }

  // Decodes until the next picture is in rgb_; false at the end of the file.
  // The sound stored up to the next picture is read as well, so that it is
  // queued before its picture falls due.
  bool ReceivePicture() {
    for (;;) {
      const int r = avcodec_receive_frame(video_.get(), frame_.get());
      if (r == 0) {
        ConvertPicture();
        av_frame_unref(frame_.get());
        while (!drained_ && !hasPending_ && !ReadPacket()) {
        }
        return true;
      }
      if (r != AVERROR(EAGAIN)) return false;
      if (hasPending_) {
        if (avcodec_send_packet(video_.get(), pending_.get()) != AVERROR(EAGAIN)) {
          av_packet_unref(pending_.get());
          hasPending_ = false;
        }
        continue;
      }
      if (drained_) return false;
      ReadPacket();
    }
  }

  // Reads one packet: sound is decoded and queued, a picture's packet goes to
  // the decoder (or waits when the decoder is full). True for a picture's
  // packet or the end of the file.
  bool ReadPacket() {
    if (av_read_frame(format_.get(), packet_.get()) < 0) {
      drained_ = true;
      avcodec_send_packet(video_.get(), nullptr);
      return true;
    }
    bool picture = false;
    if (packet_->stream_index == videoIndex_) {
      picture = true;
      if (avcodec_send_packet(video_.get(), packet_.get()) == AVERROR(EAGAIN)) {
        av_packet_move_ref(pending_.get(), packet_.get());
        hasPending_ = true;
      }
    } else if (packet_->stream_index == audioIndex_ && audio_) {
      DecodeAudio();
    }
    av_packet_unref(packet_.get());
    return picture;
  }

  void ConvertPicture() {
    const AVFrame* f = frame_.get();
    if (f->width != width_ || f->height != height_) return;
    sws_.reset(sws_getCachedContext(sws_.release(), f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                    width_, height_, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr));
    if (!sws_) return;
    uint8_t* dst[4] = {rgb_.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {rgbStride_, 0, 0, 0};
    sws_scale(sws_.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
  }

  void DecodeAudio() {
    if (avcodec_send_packet(audio_.get(), packet_.get()) < 0) return;
    std::unique_ptr<AVFrame, FrameFree> decoded(av_frame_alloc());
    if (!decoded) return;
    while (avcodec_receive_frame(audio_.get(), decoded.get()) == 0) {
      const int64_t delay = swr_get_delay(resampler_.get(), audio_->sample_rate);
      const int room = static_cast<int>(av_rescale_rnd(delay + decoded->nb_samples, sink_->Rate(),
                                                       audio_->sample_rate, AV_ROUND_UP));
      pcm_.resize(static_cast<size_t>(std::max(room, 0)) * 2);
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm_.data())};
      const int got = swr_convert(resampler_.get(), out, room,
                                  const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
      if (got > 0) sink_->QueueAudio(pcm_.data(), static_cast<size_t>(got));
      av_frame_unref(decoded.get());
    }
  }

  MovieClock clock_;
  AudioSink* sink_;
  MovieReport report_;
  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecCloser> video_;
  std::unique_ptr<AVCodecContext, CodecCloser> audio_;
  std::unique_ptr<SwrContext, SwrFree> resampler_;
  std::unique_ptr<SwsContext, SwsFree> sws_;
  std::unique_ptr<AVFrame, FrameFree> frame_;
  std::unique_ptr<AVPacket, PacketFree> packet_;
  std::unique_ptr<AVPacket, PacketFree> pending_;  // a picture's packet the decoder could not take yet
  bool hasPending_ = false;
  std::vector<uint8_t> rgb_;  // RGB24 rows of rgbStride_ bytes
  int32_t rgbStride_ = 0;
  std::vector<int16_t> pcm_;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  int32_t width_ = 0, height_ = 0;
  int32_t frameCount_ = 0;
  int32_t current_ = 1;
  AVRational frameRate_{25, 1};
  int64_t start_ = 0;
  bool started_ = false;
  bool drained_ = false;
};

}  // namespace

FfmpegMovieLibrary::FfmpegMovieLibrary(MovieClock clock) : clock_(std::move(clock)) {
  av_log_set_level(AV_LOG_ERROR);
}

std::unique_ptr<Movie> FfmpegMovieLibrary::Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) {
  auto movie = std::make_unique<FfmpegMovie>(clock_, sink_, report_);
  if (!movie->Open(path, maxWidth, maxHeight)) return nullptr;
  return movie;
}

}  // namespace plat

static_assert(std::is_same_v<decltype(&QirCreateMovieLibrary), plat::MovieModuleEntry>);

extern "C" plat::MovieLibrary* QirCreateMovieLibrary(const plat::MovieClock* clock) {
  return new plat::FfmpegMovieLibrary(clock ? *clock : plat::MovieClock{});
}
