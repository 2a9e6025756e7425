// The battle scene as a screen: its frame (settling, the lock, the freeze,
// the turn hand-over, the panel's registration), its keys and clicks and the
// unit information panel, driven through the real engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/entry_points.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/namedata.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "fixtures/map_builders.h"
#include "fixtures/scene_event_builder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "harness.h"

namespace {

// What the entry points were asked, in order.
std::vector<std::string> gCalls;
clProcess* gTurnEventScreen = nullptr;  // made current by the turn-event check when set
const clProcess* gTargetSelection = nullptr;
bool gSaveAnswer = true;

void InstallRecorders() {
  gCalls.clear();
  gTurnEventScreen = nullptr;
  gTargetSelection = nullptr;
  gSaveAnswer = true;
  gBattleEntries.openSystemMenu = [] { gCalls.push_back("menu"); };
  gBattleEntries.startMoveSelect = [](int32_t u) { gCalls.push_back("move:" + std::to_string(u)); };
  gBattleEntries.openStatus = [](int32_t u) { gCalls.push_back("status:" + std::to_string(u)); };
  gBattleEntries.startComputerTurn = [] { gCalls.push_back("computer"); };
  gBattleEntries.checkTurnEvent = [](clProcess* back) {
    gCalls.push_back(back == &gScene ? "turn" : "turn:?");
    if (gTurnEventScreen != nullptr) gEngine.SetProcess(gTurnEventScreen);
  };
  gBattleEntries.saveBattle = [](const char* slot) {
    gCalls.push_back(std::string("save:") + slot);
    return gSaveAnswer;
  };
  gBattleEntries.loadBattle = [](const char* slot) {
    gCalls.push_back(std::string("load:") + slot);
    return gSaveAnswer;
  };
  gBattleEntries.isTargetSelection = [](const clProcess* p) { return p == gTargetSelection; };
}

// Every entry call but the per-frame turn-event checks.
std::vector<std::string> Actions() {
  std::vector<std::string> out;
  for (const std::string& c : gCalls)
    if (c != "turn") out.push_back(c);
  return out;
}

// An overlay that covers the map as the battle screens do: it locks the
// scene's input, hides the cursor and runs the scene's frame under itself.
class Overlay : public clProcess {
 public:
  void Update() override {
    gScene.LockInput();
    gScene.Update();
  }
  void EnterDrawList() override { gScene.EnterDrawList(); }
  void PostUpdate() override { gScene.PostUpdate(); }
};

class SceneFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qt::MakeTempDir();
    qt::HarnessOptions o;
    o.writeData = false;
    h_ = std::make_unique<qt::Harness>(o, dir_);
    qt::WriteStartupData(dir_, {},
                         {{"Data", "Cusor.sf2", fx::SolidGroupBank({0x0401, 0x0402, 0x0403, 0x0404})},
                          {"Data", "RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00})}});
    h_->Start();
    InstallRecorders();
    gCursorTrail = 0;
    gScene.SetMapForTests(20, 15);
    ASSERT_TRUE(gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr()));
    // The pointer rests in the middle of the view, away from the edges.
    h_->MouseMove(320, 240);
    gEngine.SetProcess(&gScene);
    ClearLog();
  }
  void TearDown() override {
    h_.reset();
    qt::RemoveTree(dir_);
  }

  // A present unit of the camp on tile (tx, ty) with a solid bank.
  static clIcon* AddUnit(int32_t camp, int32_t tx, int32_t ty) {
    auto icon = std::make_unique<clIcon>();
    UnitRecord rec;
    rec.x = tx * 48;
    rec.y = ty * 48;
    rec.chr.SetData(attr::kCamp, camp);
    rec.chr.SetData(attr::kPresent, 1);
    icon->Init(std::make_shared<const Bytes>(fx::SolidUnitBank(0x2222)), rec);
    clIcon* raw = icon.get();
    gScene.AddIcon(std::move(icon));
    return raw;
  }
  // A status in force: its counter runs.
  static void SetStatus(clIcon* icon, int32_t status) {
    icon->GetCharData()->SetData(attr::kCounter69 + (status - attr::kStatus69), 3);
    ASSERT_EQ(icon->GetCharData()->GetData(status), 1);
  }
  // The first two frames of a map draw nothing and keep the input locked.
  void Settle() { h_->RunFrames(2); }
  static bool InDrawList(const void* object, int32_t depth = -1) {
    for (int32_t i = 0; i < gEngine.GetDrawCount(); ++i)
      if (gEngine.GetDrawObject(i) == object && (depth < 0 || gEngine.GetDrawDepth(i) == depth)) return true;
    return false;
  }
  void Press(int32_t vk) {
    h_->KeyDown(vk);
    h_->KeyUp(vk);
  }

  std::string dir_;
  std::unique_ptr<qt::Harness> h_;
};

// --- The frame ---

TEST_F(SceneFrame, SettleFramesDrawNoMapAndIgnoreClicks) {
  clIcon* unit = AddUnit(1, 2, 2);
  gScene.SetCursor(96, 96);
  h_->RunFrames(1);
  EXPECT_FALSE(InDrawList(unit));
  EXPECT_FALSE(InDrawList(&gScene));
  // Between the first and the second frame clicks are ignored.
  h_->LButtonDown(300, 300);
  h_->RButtonDown(300, 300);
  Press(13);
  EXPECT_TRUE(Actions().empty());
  h_->RunFrames(1);
  EXPECT_FALSE(InDrawList(unit));
  EXPECT_FALSE(InDrawList(&gScene));
  h_->RunFrames(1);
  EXPECT_TRUE(InDrawList(unit));
  EXPECT_TRUE(InDrawList(&gScene, 50000));
  h_->LButtonDown(300, 300);
  EXPECT_EQ(Actions(), std::vector<std::string>({"move:0"}));
}

TEST_F(SceneFrame, ALockedFrameIgnoresArrowsEdgesAndGlidesAndTheHandlersDoNothing) {
  AddUnit(1, 2, 2);
  gScene.SetCursor(96, 96);
  Settle();
  Overlay overlay;
  gEngine.SetProcess(&overlay);
  // An arrow held, the pointer on the top edge and a glide started: nothing moves.
  h_->MouseMove(300, 0);
  gScene.GlideCursorTo(480, 480);
  h_->KeyDown(clKeyInput::kRight);
  h_->RunFrames(5);
  h_->KeyUp(clKeyInput::kRight);
  EXPECT_EQ(gCursor.GetX(), 96);
  EXPECT_EQ(gCursor.GetY(), 96);
  EXPECT_EQ(gScene.GetViewY(), 0);
  EXPECT_EQ(gScene.GetGlideFrames(), 0);  // the lock ended the glide
  // Inside a locked frame the scene's own handlers do nothing.
  gEngine.SetProcess(&gScene);
  gScene.LockInput();
  gScene.OnLButtonDown(0, 0, 1);
  gScene.OnRButtonDown(0, 0, 2);
  gKeyInput.KeyDown(13);
  gScene.OnKeyDown(13);
  EXPECT_TRUE(Actions().empty());
  // The lock lasts one frame.
  h_->RunFrames(1);
  EXPECT_FALSE(gScene.IsInputLocked());
  h_->MouseMove(300, 200);
  h_->RunFrames(8);
  EXPECT_NE(gCursor.GetX(), 96);
}

TEST_F(SceneFrame, AFrozenFrameDrawsNoMapWhileSceneEventsGoOn) {
  clIcon* unit = AddUnit(1, 2, 2);
  Settle();
  const SceneEventRecord pause = [] {
    SceneEventRecord r;
    const fx::Bytes image = fx::BuildPauseEvent({0, 2});
    std::copy(image.begin(), image.end(), r.Image().begin());
    return r;
  }();
  const int32_t slot = gScene.AddSceneEvent(pause);
  for (int frame = 0; frame < 2; ++frame) {
    h_->RunFrames(1);
    EXPECT_FALSE(InDrawList(unit)) << frame;
    EXPECT_FALSE(InDrawList(&gCursor)) << frame;
    EXPECT_FALSE(gScene.IsFrozen()) << frame;  // cleared at the end of the frame
  }
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  h_->RunFrames(1);
  EXPECT_TRUE(InDrawList(unit));
  EXPECT_TRUE(InDrawList(&gCursor));
}

TEST_F(SceneFrame, WhenEveryOwnUnitHasActedTheComputerSidesTakeOverOnce) {
  clIcon* a = AddUnit(1, 1, 1);
  clIcon* b = AddUnit(1, 2, 1);
  clIcon* enemy = AddUnit(3, 5, 5);
  clIcon* resting = AddUnit(1, 3, 1);
  SetStatus(resting, attr::kStatus71);  // cannot act: not waited for
  Settle();
  a->SetEnd(1);
  h_->RunFrames(2);
  EXPECT_EQ(gScene.GetPhase(), 0);
  b->SetEnd(1);
  enemy->SetEnd(1);
  gCalls.clear();
  h_->RunFrames(1);
  EXPECT_EQ(gScene.GetPhase(), 1);
  EXPECT_EQ(a->IsEnd(), 0);
  EXPECT_EQ(b->IsEnd(), 0);
  EXPECT_EQ(enemy->IsEnd(), 0);
  EXPECT_EQ(gCalls, std::vector<std::string>({"turn", "computer"}));
  h_->RunFrames(3);
  EXPECT_EQ(gScene.GetPhase(), 1);
  EXPECT_EQ(Actions(), std::vector<std::string>({"computer"}));
}

TEST_F(SceneFrame, ATurnEventQueuedByTheCheckHoldsTheHandOver) {
  clIcon* a = AddUnit(1, 1, 1);
  Settle();
  a->SetEnd(1);
  Overlay runner;  // stands for the event runner
  gTurnEventScreen = &runner;
  h_->RunFrames(1);
  EXPECT_EQ(gEngine.GetProcess(), &runner);
  EXPECT_EQ(gScene.GetPhase(), 0);
  EXPECT_EQ(a->IsEnd(), 1);
  // While the runner covers the map the scene is not current: no check.
  gCalls.clear();
  h_->RunFrames(3);
  EXPECT_TRUE(gCalls.empty());
  // The runner hands back; the next frame passes the turn.
  gTurnEventScreen = nullptr;
  gEngine.SetProcess(&gScene);
  h_->RunFrames(1);
  EXPECT_EQ(gScene.GetPhase(), 1);
  EXPECT_EQ(Actions(), std::vector<std::string>({"computer"}));
}

TEST_F(SceneFrame, ThePanelRegistersUnderTheSceneAndTheSelections) {
  Settle();
  h_->RunFrames(1);
  EXPECT_TRUE(InDrawList(&gScene, 50000));
  Overlay menu;
  gEngine.SetProcess(&menu);
  h_->RunFrames(1);
  EXPECT_FALSE(InDrawList(&gScene));
  gTargetSelection = &menu;  // the same overlay now is the target selection
  h_->RunFrames(1);
  EXPECT_TRUE(InDrawList(&gScene, 50000));
  gTargetSelection = nullptr;
  gBattleEntries.isChoosingDestination = [](const clProcess*) { return true; };
  h_->RunFrames(1);
  EXPECT_TRUE(InDrawList(&gScene, 50000));
  gBattleEntries.isChoosingDestination = [](const clProcess*) { return false; };
  h_->RunFrames(1);
  EXPECT_FALSE(InDrawList(&gScene));
}

TEST_F(SceneFrame, SceneEventsRunBeforeTheScrolling) {
  // A glide event locks the input in its own frame: the held arrow does not
  // move the cursor meanwhile.
  gScene.SetCursor(96, 96);
  Settle();
  const int32_t slot = gScene.MoveCursorTo(96, 480, 1);
  h_->KeyDown(clKeyInput::kRight);
  h_->RunFrames(1);
  EXPECT_EQ(gCursor.GetX(), 96);
  EXPECT_GT(gCursor.GetY(), 96);
  int frames = 0;
  while (gScene.IsSceneEventActive(slot) && frames < 50) {
    h_->RunFrames(1);
    ++frames;
  }
  h_->KeyUp(clKeyInput::kRight);
  EXPECT_EQ(gCursor.GetY(), 480);
}

// --- Input ---

struct InputCase {
  const char* name;
  int32_t camp;       // 0: no unit on the cursor's tile
  int32_t status;     // a status attribute set, or 0
  uint8_t done;
  const char* input;  // "click", "enter", "space", "right"
  std::string expected;  // an entry call, "range:<mode>" or ""
};

TEST_F(SceneFrame, InputTable) {
  const InputCase cases[] = {
      {"empty click", 0, 0, 0, "click", "menu"},
      {"empty space", 0, 0, 0, "space", "menu"},
      {"empty right", 0, 0, 0, "right", ""},
      {"own click", 1, 0, 0, "click", "move:0"},
      {"own enter", 1, 0, 0, "enter", "move:0"},
      {"own space", 1, 0, 0, "space", "move:0"},
      {"own done", 1, 0, 1, "click", "status:0"},
      {"own 70", 1, attr::kStatus70, 0, "click", "status:0"},
      {"own 71", 1, attr::kStatus71, 0, "enter", "status:0"},
      {"own 73", 1, attr::kStatus73, 0, "click", "status:0"},
      {"own 72 can act", 1, attr::kStatus72, 0, "click", "move:0"},
      {"own right", 1, 0, 0, "right", "status:0"},
      {"ally click", 2, 0, 0, "click", "range:1"},
      {"ally enter", 2, 0, 0, "enter", "range:1"},
      {"ally space", 2, 0, 0, "space", "status:0"},
      {"enemy click", 3, 0, 0, "click", "range:2"},
      {"enemy enter", 3, 0, 0, "enter", "range:2"},
      {"enemy space", 3, 0, 0, "space", "status:0"},
      {"enemy done click", 3, 0, 1, "click", "range:2"},
      {"enemy right", 3, 0, 0, "right", "status:0"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    gScene.Release();
    gScene.SetMapForTests(20, 15);
    ASSERT_TRUE(gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr()));
    if (c.camp != 0) {
      clIcon* u = AddUnit(c.camp, 3, 3);  // unit 0, under the cursor
      if (c.status != 0) SetStatus(u, c.status);
      u->SetEnd(c.done);
    }
    AddUnit(1, 9, 9);  // somebody else
    gScene.SetCursor(144, 144);
    gEngine.SetProcess(&gScene);
    h_->MouseMove(160, 160);  // the pointer rests over the cursor's tile
    Settle();
    // A range shown earlier is hidden by any click.
    RangeData old;
    old.count = 1;
    gCursor.ShowRange(old, 0);
    gCalls.clear();
    const std::string input = c.input;
    if (input == "click") h_->LButtonDown(160, 160);
    if (input == "right") h_->RButtonDown(160, 160);
    if (input == "enter") Press(13);
    if (input == "space") Press(clKeyInput::kSpace);
    std::string got;
    if (!Actions().empty()) got = Actions()[0];
    if (got.empty() && gCursor.GetRangeMode() != 0) got = "range:" + std::to_string(gCursor.GetRangeMode());
    EXPECT_EQ(got, c.expected);
    EXPECT_LE(Actions().size(), 1u);
    if (c.expected.rfind("range", 0) != 0) {
      EXPECT_EQ(gCursor.GetRange().count, 0);
    }
    gCursor.ShowRange(RangeData(), 0);
  }
}

TEST_F(SceneFrame, AClickPlaysTheOpenSoundAndActsOnTheCursorNotThePointer) {
  std::vector<int32_t> sounds;
  static std::vector<int32_t>* sink = nullptr;
  sink = &sounds;
  SetFrameSoundPlayer([](int32_t, int32_t, int32_t rate, const uint8_t*, int32_t) { sink->push_back(rate); });
  fx::Sf2Bank bank;
  bank.tileW = bank.tileH = 8;
  const int32_t sprite = bank.AddSprite(1, 1, {static_cast<uint16_t>(bank.AddSolidTile(0x0001))});
  for (int i = 0; i < 12; ++i) {
    fx::Sf2Frame f;
    f.parts.push_back({sprite, 0, 0, 0, 0, 0, 0});
    f.sound = i == 11 ? bank.AddSound({1, 8, 11111, fx::Bytes(64, 128)}) : -1;
    bank.AddFrame(f);
  }
  ASSERT_TRUE(gIntFace.Attach(std::make_shared<const Bytes>(fx::BuildSf2(bank)), false));
  AddUnit(3, 5, 5);
  AddUnit(1, 9, 9);  // an own unit that has not acted keeps the turn
  gScene.SetCursor(0, 0);  // an empty tile; the pointer is over the enemy
  Settle();
  h_->LButtonDown(5 * 48 + 10, 5 * 48 + 10);
  EXPECT_EQ(Actions(), std::vector<std::string>({"menu"}));
  EXPECT_EQ(sounds, std::vector<int32_t>({11111}));
  SetFrameSoundPlayer(nullptr);
}

TEST_F(SceneFrame, EscCyclesThroughTheOwnUnitsThatCanAct) {
  AddUnit(1, 1, 1);                                              // 0
  AddUnit(3, 2, 1);                                              // 1 enemy
  AddUnit(1, 3, 1)->SetEnd(1);                                   // 2 done
  AddUnit(1, 4, 1);                                              // 3
  SetStatus(AddUnit(1, 5, 1), attr::kStatus73);                  // 4
  AddUnit(1, 6, 1)->GetCharData()->SetData(attr::kPresent, 0);   // 5 absent
  gScene.SetCursor(480, 480);
  Settle();
  const int32_t expected[] = {0, 3, 0, 3};
  for (int32_t e : expected) {
    Press(clKeyInput::kEscape);
    EXPECT_EQ(gScene.GetEscFocus(), e);
    // The cursor glides there with the input locked meanwhile.
    ASSERT_TRUE(gScene.IsSceneEventActive(0));
    EXPECT_EQ(gScene.GetSceneEvent(0)->GetType(), 1);
    int frames = 0;
    while (gScene.IsSceneEventActive(0) && frames < 50) {
      h_->RunFrames(1);
      ++frames;
    }
    EXPECT_EQ(gCursor.GetX(), e * 48 + 48);
    EXPECT_EQ(gCursor.GetY(), 48);
  }
}

TEST_F(SceneFrame, EscWithoutUnitsThatCanActDoesNothing) {
  Settle();
  Press(clKeyInput::kEscape);  // no units at all
  EXPECT_EQ(gScene.GetEscFocus(), -1);
  EXPECT_FALSE(gScene.IsSceneEventActive(0));
  AddUnit(3, 1, 1);
  AddUnit(1, 2, 1)->SetEnd(1);
  Press(clKeyInput::kEscape);
  EXPECT_FALSE(gScene.IsSceneEventActive(0));
  EXPECT_EQ(gScene.GetEscFocus(), 1);  // tried units 0 and 1 once each
}

TEST_F(SceneFrame, QuickSavesAndLoads) {
  AddUnit(1, 9, 9);
  Settle();
  Press('3');
  EXPECT_EQ(Actions(), std::vector<std::string>({"save:03"}));
  EXPECT_EQ(GetLogLine(0), "Save: 03");
  gCalls.clear();
  Press('E');
  EXPECT_EQ(Actions(), std::vector<std::string>({"load:03"}));
  EXPECT_EQ(GetLogLine(0), "Load: 03");
  // Every letter of the row names its slot.
  const char row[] = "PQWERTYUIO";
  for (int n = 0; n < 10; ++n) {
    gCalls.clear();
    Press(row[n]);
    char slot[24];
    std::snprintf(slot, sizeof slot, "load:%02d", n);
    EXPECT_EQ(Actions(), std::vector<std::string>({slot}));
  }
  // A save or load that fails says so.
  gSaveAnswer = false;
  Press('0');
  EXPECT_EQ(GetLogLine(0), "Save: 00 失敗");
  Press('O');
  EXPECT_EQ(GetLogLine(0), "Load: 09 失敗");
  // Without the save screens the entries answer false.
  ResetBattleEntries();
  Press('7');
  EXPECT_EQ(GetLogLine(0), "Save: 07 失敗");
}

// --- The unit panel ---

class UnitPanel : public SceneFrame {
 protected:
  void SetUp() override {
    SceneFrame::SetUp();
    // Digits 76-95 in twenty distinct colours, drawn as 8 x 8 squares.
    fx::Sf2Bank bank;
    bank.tileW = bank.tileH = 8;
    const int32_t blank = bank.AddSprite(1, 1, {static_cast<uint16_t>(bank.AddSolidTile(0))});
    for (int k = 0; k < 96; ++k) {
      int32_t sprite = blank;
      if (k >= 76) sprite = bank.AddSprite(1, 1, {static_cast<uint16_t>(bank.AddSolidTile(DigitColour(k)))});
      bank.AddSpriteFrame(sprite, 0, 0);
    }
    ASSERT_TRUE(gWbar[0].Attach(std::make_shared<const Bytes>(fx::BuildSf2(bank)), false));
    gNameData.LoadNames(fx::NameText({"甲", "乙"}));
  }
  static uint16_t DigitColour(int frame) { return static_cast<uint16_t>(0x0421 * (frame - 70)); }
  // The number drawn at (x, y) with the advance, read back from the work image.
  static std::string ReadNumber(int32_t x, int32_t y, int32_t advance, int32_t digits) {
    std::string s;
    for (int32_t i = 0; i < digits; ++i) {
      const uint16_t c = gScreen.GetPixels()[(y + 3) * gScreen.GetWidth() + x + i * advance + 3];
      char ch = '?';
      for (int k = 76; k < 96; ++k)
        if (c == DigitColour(k)) ch = static_cast<char>(k < 86 ? '0' + (k - 76) : 'a' + (k - 86));
      s.push_back(ch);
    }
    return s;
  }
};

TEST_F(UnitPanel, ItMovesAwayFromTheCursor) {
  struct Case {
    int32_t cursorY, panelY;
  };
  const Case cases[] = {{100, 388}, {200, 388}, {320, 48}, {200, 48}, {150, 48}, {300, 48}, {149, 388}, {301, 48}};
  gScene.SetViewPos(0, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursorY);
    gScene.Release();
    gScene.SetMapForTests(20, 15);
    ASSERT_TRUE(gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr()));
    gScene.SetViewPos(0, 48);
    const int32_t y = 48 + c.cursorY;
    AddUnit(1, 2, y / 48);
    gCursor.MoveTo(96, y);
    gScene.Draw();
    EXPECT_EQ(gScene.GetPanelY(), c.panelY);
  }
  // Without a unit on the cursor's tile nothing is drawn and the place stays.
  gCursor.MoveTo(480, 48);
  gScene.Draw();
  EXPECT_EQ(gScene.GetPanelY(), 48);
}

TEST_F(UnitPanel, NumbersReadBackFromThePicture) {
  struct Case {
    int32_t level, hp, maxHp, mp, maxMp;
    const char *lv, *hpText, *maxHpText, *mpText, *maxMpText;
  };
  // Low values (below max / 4, truncated) use the second digit set, read as a-j.
  const Case cases[] = {
      {7, 29, 120, 10, 40, "07", "aaacj", "00120", "0010", "0040"},
      {12, 30, 120, 9, 40, "12", "00030", "00120", "aaaj", "0040"},
      {99, 0, 3, 0, 0, "99", "00000", "00003", "0000", "0000"},
  };
  gScene.SetViewPos(0, 0);
  clIcon* u = AddUnit(1, 2, 8);  // cursor 384 pixels down: the panel at the top
  u->GetCharData()->SetData(attr::kBaseId, 1);
  gCursor.MoveTo(96, 384);
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lv);
    clCharData* d = u->GetCharData();
    d->SetData(attr::kLevel, c.level);
    d->SetData(attr::kBaseMaxHP, c.maxHp);
    d->SetData(attr::kHP, c.hp);
    d->SetData(attr::kBaseMaxMP, c.maxMp);
    d->SetData(attr::kMP, c.mp);
    ASSERT_EQ(d->GetData(attr::kMaxHP), c.maxHp);
    ASSERT_EQ(d->GetData(attr::kMaxMP), c.maxMp);
    h_->RunFrames(1);
    const int32_t y = gScene.GetPanelY();
    ASSERT_EQ(y, 48);
    EXPECT_EQ(ReadNumber(214, y + 53, 10, 2), c.lv);
    EXPECT_EQ(ReadNumber(205, y + 75, 8, 5), c.hpText);
    EXPECT_EQ(ReadNumber(253, y + 75, 8, 5), c.maxHpText);
    EXPECT_EQ(ReadNumber(212, y + 97, 8, 4), c.mpText);
    EXPECT_EQ(ReadNumber(258, y + 97, 8, 4), c.maxMpText);
  }
  // The name came from the name table without a complaint.
  for (int i = 0; i < kLogLines; ++i) EXPECT_EQ(GetLogLine(i).find("名稱資料"), std::string::npos) << GetLogLine(i);
}

}  // namespace
