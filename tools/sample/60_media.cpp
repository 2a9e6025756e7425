// The sample game's sounds, music and movies, made here: combat sound
// effects as ".wav" files, music tracks synthesised and encoded to MP3 with
// lame, and the movies (the title screen's two, the city's gates) made with ffmpeg. A missing
// encoder skips its files with a warning; the game then plays without them.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/media_tools.h"
#include "fixtures/wave_builder.h"
#include "sample_set.h"

namespace {

constexpr int32_t kRate = 22050;
constexpr int32_t kMusicRate = 44100;

// A short effect: a tone sliding from f0 to f1 mixed with noise, fading out.
std::vector<int16_t> Effect(double seconds, double f0, double f1, double noise, uint32_t seed) {
  const int32_t n = static_cast<int32_t>(seconds * kRate);
  std::vector<int16_t> s(static_cast<size_t>(n));
  double phase = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    phase += 2.0 * M_PI * (f0 + (f1 - f0) * t) / kRate;
    seed = seed * 1103515245u + 12345u;
    const double white = static_cast<double>((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
    const double envelope = (1.0 - t) * (1.0 - t);
    const double v = ((1.0 - noise) * std::sin(phase) + noise * white) * envelope;
    s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * 20000.0));
  }
  return s;
}

fx::Bytes To8Bit(const std::vector<int16_t>& s) {
  fx::Bytes b;
  for (int16_t v : s) b.push_back(static_cast<uint8_t>((v >> 8) + 128));
  return b;
}

// One note of a tune: a semitone number from A4 and a length in beats.
struct Note {
  int semitone;  // 99: rest
  double beats;
};

// A looping tune: a soft tone per note over a steady bass, faded at both
// ends of each note so that the loop joins cleanly.
std::vector<int16_t> Tune(const std::vector<Note>& notes, double bpm, int bass) {
  const double beat = 60.0 / bpm;
  std::vector<int16_t> s;
  for (const Note& n : notes) {
    const int32_t len = static_cast<int32_t>(n.beats * beat * kMusicRate);
    const double f = 440.0 * std::pow(2.0, n.semitone / 12.0);
    const double fb = 440.0 * std::pow(2.0, (bass - 24) / 12.0);
    for (int32_t i = 0; i < len; ++i) {
      const double t = static_cast<double>(i) / kMusicRate;
      const double edge = std::min(1.0, std::min(i, len - i) / 400.0);
      const double decay = std::exp(-2.0 * t / (n.beats * beat));
      double v = 0.25 * std::sin(2.0 * M_PI * fb * t) * edge;
      if (n.semitone != 99) v += 0.45 * decay * edge * (std::sin(2.0 * M_PI * f * t) + 0.3 * std::sin(4.0 * M_PI * f * t));
      s.push_back(static_cast<int16_t>(std::lround(v * 22000.0)));
    }
  }
  return s;
}

struct Track {
  int number;
  std::vector<Note> notes;
  double bpm;
  int bass;
};

std::vector<Track> Tracks() {
  return {
      // 1: the towns, an easy major walk.
      {1, {{3, 1}, {7, 1}, {10, 1}, {7, 1}, {5, 1}, {8, 1}, {12, 2}, {10, 1}, {7, 1}, {3, 1}, {5, 1}, {3, 4}}, 120, 3},
      // 2: the player's phase, brisk.
      {2, {{0, .5}, {3, .5}, {7, .5}, {3, .5}, {5, .5}, {8, .5}, {12, 1}, {10, .5}, {7, .5}, {5, .5}, {3, .5}, {2, 2}}, 150, 0},
      // 3: the enemy's phase and the new game, low and minor.
      {3, {{-2, 1}, {1, 1}, {-2, 1}, {-4, 1}, {-5, 2}, {-2, 1}, {-7, 1}, {-5, 4}}, 96, -5},
      // 4: the title, slow and wide.
      {4, {{0, 2}, {7, 2}, {12, 2}, {11, 1}, {9, 1}, {7, 4}, {5, 2}, {4, 2}, {2, 4}}, 84, 0},
      // 5: a quiet interlude.
      {5, {{4, 2}, {99, 1}, {2, 1}, {0, 2}, {99, 2}}, 72, 0},
  };
}

std::string TempDir() {
  char pattern[] = "/tmp/qir-sample-media-XXXXXX";
  return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

// Makes a movie with ffmpeg from generated colour and tone sources.
bool MakeMovie(const std::string& out, const std::vector<std::string>& colours, double segment,
               const std::string& toneExpression) {
  std::string graph;
  for (size_t i = 0; i < colours.size(); ++i) {
    char part[160];
    std::snprintf(part, sizeof part, "color=c=%s:s=640x480:r=25:d=%.2f[v%zu];", colours[i].c_str(), segment, i);
    graph += part;
  }
  for (size_t i = 0; i < colours.size(); ++i) graph += "[v" + std::to_string(i) + "]";
  graph += "concat=n=" + std::to_string(colours.size()) + ":v=1:a=0,format=yuv420p[v]";
  const double seconds = segment * static_cast<double>(colours.size());
  char audio[200];
  std::snprintf(audio, sizeof audio, "aevalsrc=%s:s=44100:d=%.2f", toneExpression.c_str(), seconds);
  return fx::RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-filter_complex", graph, "-f", "lavfi",
                      "-i", audio, "-map", "[v]", "-map", "0:a", "-c:v", "mpeg4", "-q:v", "4", "-c:a",
                      "pcm_s16le", "-f", "mov", out});
}

sample::Register reg("60_media", [](sample::SampleSet& s) {
  // Combat sounds, named by the combat descriptions and read from "ComAni".
  s.Add("ComAni", "Hit.wav", fx::SimpleWave(1, kRate, 16, fx::Pcm16(Effect(0.18, 220, 90, 0.6, 1))));
  s.Add("ComAni", "Slash.wav", fx::SimpleWave(1, kRate, 8, To8Bit(Effect(0.25, 1800, 600, 0.8, 2))));
  s.Add("ComAni", "Magic.wav", fx::SimpleWave(1, kRate, 16, fx::Pcm16(Effect(0.6, 400, 1600, 0.1, 3))));
  s.Add("ComAni", "Heal.wav", fx::SimpleWave(1, kRate, 16, fx::Pcm16(Effect(0.5, 660, 990, 0.0, 4))));

  for (const Track& t : Tracks()) {
    const auto mp3 = fx::EncodeMp3(Tune(t.notes, t.bpm, t.bass), 1, kMusicRate, 96);
    if (!mp3) {
      std::fprintf(stderr, "warning: lame is missing or failed; Music/%d.mp3 left out\n", t.number);
      continue;
    }
    s.looseFiles["Music/" + std::to_string(t.number) + ".mp3"] = *mp3;
  }

  const std::string dir = TempDir();
  if (dir.empty()) return;
  struct Movie {
    const char* name;
    std::vector<std::string> colours;
    double segment;
    std::string tone;
  };
  const Movie movies[] = {
      {"Logo", {"0x102040", "0x205080", "0x40A0C0", "0xF0F0F0", "0x000000"}, 0.6, "0.25*sin(2*PI*(330+220*t)*t)"},
      {"GameOver", {"0x600000", "0x300000", "0x000000"}, 1.0, "0.25*sin(2*PI*(220-40*t)*t)"},
      // The black stone city's gates opening (town 8 plays it on arrival).
      {"Gate", {"0x101018", "0x202028", "0x605040", "0xC0A060"}, 0.5, "0.2*sin(2*PI*(110+30*t)*t)"},
  };
  for (const Movie& m : movies) {
    const std::string path = dir + "/" + m.name + ".mov";
    if (!MakeMovie(path, m.colours, m.segment, m.tone)) {
      std::fprintf(stderr, "warning: ffmpeg is missing or failed; MOVE/%s.mov left out\n", m.name);
      continue;
    }
    s.looseFiles[std::string("MOVE/") + m.name + ".mov"] = fx::ReadFile(path);
    std::remove(path.c_str());
  }
  rmdir(dir.c_str());
});

}  // namespace
