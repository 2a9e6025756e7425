// Play-through of the sample game from the title into the first battle:
// the real engine headless on the data set the tools build, the title's
// movie through a recording movie back end, by keys and by mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "battle/scene.h"
#include "data/chardata.h"
#include "dialogue/message.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/movie.h"
#include "engine/music.h"
#include "harness.h"
#include "media_fakes.h"
#include "town/city.h"
#include "town/city_fade.h"
#include "town/city_option.h"
#include "town/newgame.h"
#include "town/title.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

// Pixels of the presented picture around a 48-pixel tile whose blue clearly
// outweighs red and green.
int BluePixels(const qt::Harness& h, int x0, int y0) {
  const auto* p = h.LastPresented();
  if (p == nullptr) return 0;
  int n = 0;
  for (int y = std::max(0, y0 - 24); y < std::min(480, y0 + 72); ++y)
    for (int x = std::max(0, x0 - 24); x < std::min(640, x0 + 72); ++x) {
      const uint16_t c = p->At(x, y);
      const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
      n += b > r + 8 && b > g + 8;
    }
  return n;
}

void Play(bool byMouse) {
  SCOPED_TRACE(byMouse ? "by mouse" : "by keys");
  const std::string game = QIR_GAME_DIR;
  ASSERT_TRUE(std::filesystem::exists(game + "/City.dat")) << "the sample game is built with the tools";
  qt::Harness h({.writeData = false}, game);
  fake::FakeMedia media;
  const std::string logo = FindFileNoCase(game, "MOVE/Logo.mov");
  ASSERT_FALSE(logo.empty());
  media.movies.files[logo] = fake::MovieClip{640, 480, {0x0842, 0x1084, 0x18C6, 0x2108, 0x294A, 0x318C}};
  ASSERT_TRUE(h.Start());
  auto click = [&] {
    if (byMouse) {
      h.LButtonDown(300, 200);
      h.LButtonUp(300, 200);
    } else {
      h.KeyDown(13);
      h.KeyUp(13);
    }
  };
  auto runUntil = [&](auto cond, int cap) {
    for (int f = 0; f < cap && !cond(); ++f) h.RunFrames(1);
    return cond();
  };

  // The title opens under "Logo.mov"; a click or key skips it and track 4 starts.
  EXPECT_EQ(gEngine.GetProcess(), &gMoviePlayer);
  EXPECT_EQ(media.movies.journal.front(), "Open(" + logo + ")");
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(320, 240), 0x0842);
  click();
  ASSERT_TRUE(runUntil([] { return gEngine.GetProcess() == &gTitle; }, 10));
  EXPECT_EQ(GetMusicTrack(), 4);
  h.RunFrames(3);
  // The night sky at the view's corner and row 0 lit at its last highlight
  // step: its pointer before it has closed in on the label.
  EXPECT_EQ(h.LastPresented()->At(600, 5), Rgb(1, 2, 8));
  EXPECT_EQ(h.LastPresented()->At(259, 334), Rgb(31, 28, 8));
  EXPECT_TRUE(h.Log().empty() || h.Log().front().empty()) << h.Log().front();

  // New game: the first protagonist.
  if (byMouse) {
    h.MouseMove(300, 330);
    ASSERT_EQ(gTitle.GetCursor(), 0);
  }
  click();
  ASSERT_EQ(gEngine.GetProcess(), &gNewGame);
  EXPECT_EQ(GetMusicTrack(), 3);
  if (byMouse) {
    h.MouseMove(200, 200);
    EXPECT_EQ(gNewGame.GetChoice(), 1);
    h.MouseMove(500, 200);
  } else {
    h.KeyDown(clKeyInput::kLeft);
    h.KeyUp(clKeyInput::kLeft);
    EXPECT_EQ(gNewGame.GetChoice(), 1);
    h.KeyDown(clKeyInput::kRight);
    h.KeyUp(clKeyInput::kRight);
  }
  EXPECT_EQ(gNewGame.GetChoice(), 0);
  h.RunFrames(5);
  // The hall's wall above the chosen protagonist's alcove.
  EXPECT_EQ(h.LastPresented()->At(600, 100), Rgb(4, 3, 9));
  click();

  // Town 7: the greeting, the chief's question (the first answer), the tint,
  // the square and its option menu.
  ASSERT_EQ(gEngine.GetProcess(), &gCity);
  EXPECT_EQ(gCity.GetTownNumber(), 7);
  h.RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gMessage);
  EXPECT_EQ(GetMusicTrack(), 1);
  EXPECT_EQ(h.LastPresented()->At(600, 5), Rgb(12, 18, 28));  // the village's sky under the window
  EXPECT_EQ(gCity.GetIconCount(), 2);  // the first protagonist and 格雷, who joins him
  EXPECT_EQ(gScene.GetMoney(), 500);
  bool tinted = false;
  int messages = 0;
  for (int f = 0; f < 4000 && gEngine.GetProcess() != &gCityOption; ++f) {
    if (gEngine.GetProcess() == &gMessage && f % 2 == 0) {
      click();
      ++messages;
    }
    tinted = tinted || gEngine.GetProcess() == &gCityFade;
    h.RunFrames(1);
  }
  ASSERT_EQ(gEngine.GetProcess(), &gCityOption);
  EXPECT_TRUE(tinted);
  EXPECT_GE(messages, 3);
  EXPECT_EQ(gCity.GetScene(), 1);
  EXPECT_EQ(gCity.GetOptionCount(), 9);  // two more options wait for a flag
  EXPECT_STREQ(gCity.GetOptionText(0), "出發");
  EXPECT_TRUE(h.Log().front().empty()) << h.Log().front();

  // "出發": the first battle map.
  if (byMouse) {
    h.MouseMove(100, 115);
    EXPECT_EQ(gCityOption.GetCursor(), 1);
    h.MouseMove(100, 85);
  } else {
    h.KeyDown(clKeyInput::kDown);
    h.KeyUp(clKeyInput::kDown);
    h.KeyDown(clKeyInput::kUp);
    h.KeyUp(clKeyInput::kUp);
  }
  EXPECT_EQ(gCityOption.GetCursor(), 0);
  click();
  h.RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_EQ(gScene.GetMapNumber(), 1);
  EXPECT_FALSE(gCity.HasScript());
  const clIcon* hero = nullptr;
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    const clIcon* u = gScene.GetIcon(i);
    if (u->GetCharData()->GetData(attr::kCamp) == 1 && u->GetCharData()->GetData(attr::kPersonId) == 0) hero = u;
  }
  ASSERT_NE(hero, nullptr);
  const clCharData* c = hero->GetCharData();
  EXPECT_EQ(c->GetData(attr::kHP), c->GetData(attr::kMaxHP));
  EXPECT_GT(c->GetData(attr::kHP), 0);
  for (int32_t a = attr::kAttackBuff; a <= attr::kCounter78; ++a) EXPECT_EQ(c->GetData(a), 0) << a;
  EXPECT_EQ(c->GetData(attr::kWeapon), 0);  // the sword the town gave
  h.RunFrames(3);
  // The hero's blue figure where the view shows its tile (the fog page and
  // the leaf shadows tint it, so blue is counted, not one colour).
  EXPECT_GT(BluePixels(h, hero->GetX() - gScene.GetViewX(), hero->GetY() - gScene.GetViewY()), 40);
  EXPECT_TRUE(h.Log().front().empty()) << h.Log().front();
}

TEST(TownPlaythrough, TitleToBattlePlaythrough) {
  Play(false);
  Play(true);
}

}  // namespace
