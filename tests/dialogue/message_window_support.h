// Shared set-up of the message window tests: the real engine headless with
// the identity font, a solid window frame (frame 145 of the window bank),
// twelve distinct pause marks (frames 53-64 of the third interface bank) and
// a two-frame face bank; the window reads its texts from "City01.txt" and
// covers a recording screen.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/log.h"
#include "fixtures/archive_builder.h"
#include "fixtures/font_builder.h"
#include "fixtures/message_builder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/window_reader.h"
#include "harness.h"

namespace mw {

constexpr uint16_t kWindowColour = 0x0C63;
constexpr uint16_t kFaceColour0 = 0x7C00, kFaceColour1 = 0x03E0;
constexpr uint16_t kMarkColourBase = 0x4000;  // pause mark k (0-11) is this + k
constexpr uint16_t kText = 0x7FFF, kSelected = 30546;

inline fx::Bytes WindowBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const int sprite = b.AddPicture(592, 144, std::vector<uint16_t>(592 * 144, kWindowColour));
  for (int k = 0; k < 146; ++k) {
    if (k == 145) {
      b.AddSpriteFrame(sprite, 24, 320);
    } else {
      b.AddFrame(fx::Sf2Frame{});
    }
  }
  return fx::BuildSf2(b);
}

inline fx::Bytes MarkBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  for (int k = 0; k < 65; ++k) {
    if (k >= 53) {
      const int sprite = b.AddPicture(16, 16, std::vector<uint16_t>(256, static_cast<uint16_t>(kMarkColourBase + k - 53)));
      b.AddSpriteFrame(sprite, 0, 0);
    } else {
      b.AddFrame(fx::Sf2Frame{});
    }
  }
  return fx::BuildSf2(b);
}

inline fx::Bytes FaceBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  b.AddSpriteFrame(b.AddPicture(32, 32, std::vector<uint16_t>(32 * 32, kFaceColour0)), 0, 0);
  b.AddSpriteFrame(b.AddPicture(32, 32, std::vector<uint16_t>(32 * 32, kFaceColour1)), 0, 0);
  return fx::BuildSf2(b);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx::FontBuilder font;
    font.SetIdentityAll();
    qt::HarnessOptions options;
    options.writeData = false;
    h_ = std::make_unique<qt::Harness>(options);
    qt::DataSetOptions data;
    data.omit = {"ComAni.sf2", "wbar3.sf2"};
    qt::WriteStartupData(h_->DataDir(), data,
                         {{"Data", "Word.fnt", font.Take()},
                          {"Data", "ComAni.sf2", WindowBank()},
                          {"Data", "wbar3.sf2", MarkBank()},
                          {"Face", "Face000.sf2", FaceBank()}});
    h_->Start();
    ClearLog();
    gEngine.SetProcess(&town_);
  }
  void TearDown() override { h_.reset(); }

  // Loads the messages as the town loader does and sets the loaders' settings.
  void LoadTexts(const std::vector<std::string>& messages) {
    fx::WriteFile(h_->DataDir() + "/City.dat", fx::BuildArchive({{"CITY01.TXT", fx::BuildMessageText(messages)}}));
    ASSERT_TRUE(gMessage.Load("City", "City01.txt"));
    gMessage.SetPos(100, 414);
    gMessage.SetColors(0x7FFF, 0, 1);
    gMessage.SetMetrics(14, 24, 25);
    gMessage.SetSelectColors(30546, 0, 1);
    gMessage.SetMaxLines(3);
  }

  const uint16_t* Pixels() const { return gScreen.GetPixels(); }
  int Pitch() const { return gScreen.GetWidth(); }
  std::vector<fx::ReadCell> Line(int k, const fx::WindowMetrics& m = {}) const {
    return fx::ReadWindowLine(Pixels(), Pitch(), gScreen.GetHeight(), k, m);
  }
  std::vector<int> Glyphs(int k) const { return fx::ReadWindowGlyphs(Pixels(), Pitch(), gScreen.GetHeight(), k); }
  // Glyphs drawn on the window's three lines.
  int GlyphCount() const {
    int n = 0;
    for (int k = 0; k < 3; ++k)
      for (const fx::ReadCell& c : Line(k)) n += c.glyph >= 0 ? 1 : 0;
    return n;
  }
  void ClearScreen() { std::fill_n(gScreen.GetPixels(), gScreen.GetWidth() * gScreen.GetHeight(), uint16_t{0}); }
  uint16_t Pixel(int x, int y) const { return gScreen.GetPixel(x, y); }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (int i = kLogLines - 1; i >= 0; --i)
      if (!GetLogLine(i).empty()) lines.push_back(GetLogLine(i));
    return lines;  // oldest first
  }
  // Runs frames until the window finishes (at most cap); the frame it finished in, or 0.
  int RunUntilFinished(int cap = 400) {
    for (int f = 1; f <= cap; ++f) {
      h_->RunFrames(1);
      if (gMessage.IsFinished()) return f;
    }
    return 0;
  }

  std::unique_ptr<qt::Harness> h_;
  std::vector<std::string> journal_;
  qt::RecordingProcess town_{"town", &journal_};
};

}  // namespace mw
