// The quick map animation: where each kind draws, the hits applied once after
// the last frame with their rising numbers, the frame sounds, the name and
// the refusals.
#include <gtest/gtest.h>

#include "battle/cursor.h"
#include "battle/damage_numbers.h"
#include "combat/easyani.h"
#include "combat_support.h"

namespace {

constexpr int32_t kFrames = 3;

// A frame-ID bank whose square lies where a picture centred on a tile does:
// drawn for a map place, it covers that place's tile on screen.
fx::Bytes QuickBank(bool sounds = false) {
  fx::FrameIdSpec s;
  s.frames = kFrames;
  s.partX = clEasyAni::kShiftX;
  s.partY = clEasyAni::kShiftY;
  if (sounds) {
    s.sounds = {0, 0, 0};
    fx::Sf2Sound snd;
    snd.pcm = fx::Bytes(64, 128);
    s.bankSounds = {snd};
  }
  return fx::BuildFrameIdBank(s);
}

class Quick : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.started);
    // The scene world has the actor 0 at (48, 48) and unit 1 at (96, 48).
    w.Unit(3, 2, 3, 2, 50, 20);  // 2 at (144, 96)
    w.Unit(5, 2, 3, 3, 50, 20);  // 3 at (240, 96)
    w.Unit(6, 6, 3, 4, 50, 20);  // 4 at (288, 288)
    w.Put("EasyAni", "Q1.sf2", QuickBank());
    gEngine.SetProcess(&caller);
  }
  CombatRecord Rec(uint8_t kind, std::vector<fx::PlaybackTarget> targets) {
    fx::PlaybackSpec s;
    s.actor = 0;
    s.kind = kind;
    s.quick = "Q1";
    s.targets = std::move(targets);
    s.returnScreen = &w.back;
    return fx::BuildPlaybackRecord(s);
  }
  static fx::PlaybackTarget Hits(int32_t unit, std::vector<std::pair<int32_t, int32_t>> hpmp) {
    fx::PlaybackTarget t;
    t.unit = unit;
    t.hits.clear();
    for (auto [hp, mp] : hpmp) {
      fx::PlaybackHit h;
      h.hp = hp;
      h.mp = mp;
      t.hits.push_back(h);
    }
    return t;
  }
  static int32_t FrameAt(int32_t x, int32_t y) { return fx::FrameFromColour(gScreen.GetPixel(x, y)); }
  int32_t HP(int32_t u) const { return gScene.GetIcon(u)->GetCharData()->GetData(attr::kHP); }
  int32_t MP(int32_t u) const { return gScene.GetIcon(u)->GetCharData()->GetData(attr::kMP); }

  ct::SceneWorld w;
  qt::RecordingProcess caller{"caller", nullptr};
};

TEST_F(Quick, EachKindDrawsAtItsPlace) {
  struct Row {
    uint8_t kind;
    std::vector<std::pair<int32_t, int32_t>> drawn;  // screen places of the square
  };
  // The view stands at (48, 48): map places move up and left by 48, the
  // whole-view kinds 2 and 4 stay at the view's corner (48 + 274, 48 + 231).
  if (!gCursor.IsLoaded()) {
    w.Put("Data", "RangAni.sf2", ct::PlainBank());
    w.Put("Data", "Cusor.sf2", ct::PlainBank());
    ASSERT_TRUE(gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr()));
  }
  gCursor.MoveTo(192, 240);
  const std::vector<Row> rows = {
      {1, {{144, 96}, {240, 96}}}, {3, {{144, 96}, {240, 96}}}, {0, {{144, 96}, {240, 96}}},
      {2, {{322, 279}}},           {4, {{322, 279}}},           {5, {{192, 240}}},
      {7, {{192, 240}}},           {6, {{48, 48}}},
  };
  for (const Row& row : rows) {
    gScene.SetViewPos(48, 48);
    CombatRecord r = Rec(row.kind, {Hits(2, {{1, 0}}), Hits(3, {{1, 0}})});
    gScreen.Clear(0);
    ASSERT_TRUE(gEasyAni.Open(&r)) << int(row.kind);
    w.h.RunFrames(1);
    for (auto [x, y] : row.drawn) EXPECT_EQ(FrameAt(x + 1, y + 1), 0) << int(row.kind) << " at " << x << "," << y;
    int32_t squares = 0;
    for (int32_t y = 0; y < gScreen.GetHeight(); y += 4)
      for (int32_t x = 0; x < gScreen.GetWidth(); x += 4) squares += FrameAt(x, y) == 0 ? 1 : 0;
    EXPECT_EQ(squares, 4 * static_cast<int32_t>(row.drawn.size())) << int(row.kind);
    gEasyAni.Reset();
    gEngine.SetProcess(&caller);
  }
}

TEST_F(Quick, HitZeroOfEveryTargetOnceAfterTheLastFrame) {
  // Unit 2 has three hits (only the first is applied here), unit 3 loses HP
  // and MP, unit 4's hit changes nothing.
  CombatRecord r = Rec(1, {Hits(2, {{6, 0}, {9, 0}, {12, 0}}), Hits(3, {{5, 3}}), Hits(4, {{0, 0}})});
  ASSERT_TRUE(gEasyAni.Open(&r));
  EXPECT_EQ(gEngine.GetProcess(), &gEasyAni);
  std::vector<int32_t> shown;
  for (int i = 0; i < 50 && gEngine.GetProcess() == &gEasyAni; ++i) {
    EXPECT_EQ(HP(2), 50);
    w.h.RunFrames(1);
    shown.push_back(FrameAt(144 + 48 + 1, 96 + 48 + 1));
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(gEngine.GetProcess(), &w.back);
  EXPECT_EQ(HP(2), 44);
  EXPECT_EQ(HP(3), 45);
  EXPECT_EQ(MP(3), 17);
  EXPECT_EQ(HP(4), 50);
  struct Want {
    int32_t x, value;
  };
  const Want want[] = {{154, -6}, {250, -5}, {250, -3}};
  EXPECT_EQ(gDamageNumbers.GetActiveCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gDamageNumbers.GetSlot(i).x, want[i].x) << i;
    EXPECT_EQ(gDamageNumbers.GetSlot(i).y, 76) << i;
    EXPECT_EQ(gDamageNumbers.GetSlot(i).mode, 1) << i;
    EXPECT_EQ(gDamageNumbers.GetSlot(i).value, want[i].value) << i;
  }
  // Nothing is applied again afterwards.
  w.h.RunFrames(3);
  EXPECT_EQ(HP(2), 44);
}

TEST_F(Quick, FrameSoundsComeWithTheFirstTargetDrawnOnly) {
  static int32_t plays;
  plays = 0;
  SetFrameSoundPlayer([](int32_t, int32_t, int32_t, const uint8_t*, int32_t) { ++plays; });
  w.Put("EasyAni", "Q1.sf2", QuickBank(true));
  struct Row {
    uint8_t kind;
    std::vector<int32_t> units;
    int32_t plays;
  };
  // A missing first target hands the sounds to the next one drawn.
  for (const Row& row : {Row{1, {2, 3, 4}, kFrames}, Row{1, {40, 3}, kFrames}, Row{2, {2, 3}, kFrames}}) {
    plays = 0;
    std::vector<fx::PlaybackTarget> targets;
    for (int32_t u : row.units) targets.push_back(Hits(u, {{0, 0}}));
    CombatRecord r = Rec(row.kind, targets);
    ASSERT_TRUE(gEasyAni.Open(&r));
    for (int i = 0; i < 50 && gEngine.GetProcess() == &gEasyAni; ++i) w.h.RunFrames(1);
    EXPECT_EQ(plays, row.plays) << int(row.kind) << " " << row.units.size();
  }
  SetFrameSoundPlayer(nullptr);
}

TEST_F(Quick, NameOfSeventeenBytesIsCutToSixteen) {
  w.Put("EasyAni", "ABCDEFGHIJKLMNOP.sf2", QuickBank());
  CombatRecord r = Rec(1, {Hits(1, {{2, 0}})});
  for (size_t i = 0; i < r.quickName.size(); ++i) r.quickName[i] = static_cast<char>('A' + i);
  ASSERT_TRUE(gEasyAni.Open(&r));
  EXPECT_EQ(r.quickName[16], 0);
  EXPECT_EQ(gEasyAni.GetRecord(), &r);
}

TEST_F(Quick, RefusalsLeaveTheCallerAndTheHits) {
  CombatRecord r = Rec(1, {Hits(1, {{6, 0}})});
  r.quickName = {'N', 'o', 'p', 'e'};
  EXPECT_FALSE(gEasyAni.Open(&r));
  EXPECT_EQ(GetLogLine(0), "找不到圖檔:EasyAni\\Nope.sf2");
  EXPECT_FALSE(gEasyAni.Open(nullptr));
  EXPECT_EQ(GetLogLine(0), "無效戰鬥資料");
  w.Put("EasyAni", "Bad.sf2", fx::Bytes{1, 2, 3});
  r.quickName = {'B', 'a', 'd'};
  EXPECT_FALSE(gEasyAni.Open(&r));
  w.h.RunFrames(5);
  EXPECT_EQ(gEngine.GetProcess(), &caller);
  EXPECT_EQ(HP(1), 50);
}

TEST_F(Quick, ThePlayerHandsItemUsesOverAndSkillScenesEndInIt) {
  // An item use goes straight to the map; the caller's own record is played.
  CombatRecord r = Rec(1, {Hits(1, {{4, 0}})});
  gCombat.Start(&r);
  EXPECT_EQ(gEasyAni.GetRecord(), &r);
  for (int i = 0; i < 50 && gEngine.GetProcess() != &w.back; ++i) w.h.RunFrames(1);
  EXPECT_EQ(HP(1), 46);
  // A skill's scene ends, then its quick animation applies hit 0 again.
  fx::PlaybackSpec s;
  s.kind = 3;
  s.quick = "Q1";
  s.targets = {Hits(1, {{7, 0}})};
  s.returnScreen = &w.back;
  gCombat.GetRecord() = fx::BuildPlaybackRecord(s);
  ASSERT_TRUE(w.Play({ct::SceneWorld::Stream({1})}));
  for (int i = 0; i < 50 && gEngine.GetProcess() == &gCombat; ++i) w.h.RunFrames(1);
  EXPECT_EQ(gEngine.GetProcess(), &gEasyAni);
  EXPECT_EQ(HP(1), 46);
  for (int i = 0; i < 50 && gEngine.GetProcess() != &w.back; ++i) w.h.RunFrames(1);
  EXPECT_EQ(HP(1), 39);
}

}  // namespace
