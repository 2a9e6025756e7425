// The commands of script lines: system, message, flag, event sprites and unit
// moves; the bytes they post; the fault lines.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/goalview.h"
#include "dialogue/message.h"
#include "engine/sprite.h"
#include "events/event_test_support.h"
#include "fixtures/sf2_builder.h"
#include "town/city.h"

namespace {

using et::CountLog;
using et::LogLines;

// A bank of frames with the delays, frame k one 48 x 48 tile of colour 0x100 + k.
fx::Bytes DelayBank(const std::vector<int32_t>& delays) {
  fx::Sf2Bank b;
  for (size_t k = 0; k < delays.size(); ++k) {
    const int32_t tile = b.AddSolidTile(static_cast<uint16_t>(0x100 + k));
    b.AddSpriteFrame(b.AddSprite(1, 1, {static_cast<uint16_t>(tile)}), 0, 0, delays[k]);
  }
  return fx::BuildSf2(b);
}

class Commands : public et::EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    fx::WriteLoose(dir_, {{"SceAni", "flash.sf2", DelayBank({2, 1, 3, 1})},
                          {"SceAni", "eight.sf2", DelayBank({1, 1, 1, 1, 1, 1, 1, 1})}});
  }
  // Runs event 1 of the script from a frame of its own.
  void Start(const std::string& script, const std::vector<std::string>& tables = {}) {
    Load(script, tables);
    ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  }
  struct Seen {
    bool loaded;
    int32_t frame, x, y;
    bool operator==(const Seen&) const = default;
  };
  // One frame; what event sprite n shows when the frame draws.
  static Seen FrameSeeing(int32_t n) {
    gEngine.ClearDraw();
    if (clProcess* p = gEngine.GetProcess()) p->Update();
    if (clProcess* p = gEngine.GetProcess()) p->EnterDrawList();
    const clSprite* s = gSceEve.GetAniPtr(n);
    Seen seen{s->IsLoaded(), s->IsLoaded() ? s->GetAni().GetFrame() : -1, s->GetDrawX(), s->GetDrawY()};
    if (clProcess* p = gEngine.GetProcess()) p->PostUpdate();
    return seen;
  }
  static std::string Fault(int event, int line, const std::string& text) {
    return "Eve:" + std::to_string(event) + " Line:" + std::to_string(line) + " " + text;
  }
};

TEST_F(Commands, EndAsTheFirstLineRunsNothingMore) {
  Start("event 1\n end\n id 3\n id 3\n");
  Frame();
  EXPECT_FALSE(gSceEve.IsRunning());
  Frame();
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(Commands, LoadingAnotherMapFreezesItsFrameAndRunsTheNewMapsEventZeroNext) {
  fx::MapSet m2;
  m2.number = 2;
  m2.eventScript = fx::AssembleEvents("event 0\n id 3\n");
  fx::WriteLoose(dir_, m2.Files());
  Start("event 1\n map 2\n id 3\n");
  gSceEve.SetAttacker(3);
  gEngine.ClearDraw();
  gSceEve.Update();
  EXPECT_EQ(gScene.GetMapNumber(), 2);
  EXPECT_TRUE(gScene.IsFrozen());
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  gSceEve.EnterDrawList();
  gSceEve.PostUpdate();
  EXPECT_FALSE(gScene.IsFrozen());
  EXPECT_TRUE(LogLines().empty());  // the old event's next line never ran
  Frame();
  EXPECT_EQ(LogLines(), std::vector<std::string>{"錯誤的事件命令碼: " + Fault(0, 0, "ID:3")});
  EXPECT_EQ(gSceEve.GetRunEvent(), 0);
  EXPECT_EQ(gSceEve.GetRunKind(), 0);
  EXPECT_EQ(gSceEve.GetRunActor(), -1);
  EXPECT_EQ(gSceEve.GetReturnScreen(), &gScene);
  Frame();
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
}

TEST_F(Commands, LeavingForATownReleasesTheSceneWithoutFaultsInTheFrame) {
  Start("event 1\n town 7\n id 3\n");
  AddUnit(1);
  gScene.SetMapNumber(1);
  Frame();
  EXPECT_EQ(gCity.GetTownNumber(), 7);
  EXPECT_LT(gScene.GetMapNumber(), 0);
  EXPECT_EQ(gScene.GetIconCount(), 0);
  EXPECT_FALSE(gSceEve.HasEventFile());
  // This data folder has no towns: the town's own line, and nothing from the frame's rest.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"找不到檔案: City\\City07.dat"});
}

// Leaving the map, for a town or for another map, first hands every member
// on it back to the party with what the battle did to it.
class LeavingTheMap : public Commands, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeavingTheMap, ReturnsTheMembersToThePartyFirst) {
  fx::MapSet m2;
  m2.number = 2;
  m2.eventScript = fx::AssembleEvents("event 0\n");
  fx::WriteLoose(dir_, m2.Files());
  gCity.JoinIcon(0, 1, {-1, -1, -1});
  ASSERT_EQ(gCity.GetIconCount(), 1);
  const int32_t person = gCity.GetIcon(0)->GetCharData()->GetData(attr::kPersonId);
  const int32_t hp = gCity.GetIcon(0)->GetCharData()->GetData(attr::kHP);
  ASSERT_GT(hp, 3);
  // The member on the map, wounded down to 3.
  clCharData* onMap = gScene.GetIcon(AddUnit(1))->GetCharData();
  onMap->SetData(attr::kPersonId, person);
  onMap->SetData(attr::kHP, 3);
  gScene.SetMapNumber(1);
  Start(std::string("event 1\n ") + GetParam() + "\n");
  Frame();
  EXPECT_EQ(gCity.GetIcon(0)->GetCharData()->GetData(attr::kHP), 3);
}

INSTANTIATE_TEST_SUITE_P(TownAndMap, LeavingTheMap, ::testing::Values("town 7", "map 2"));

TEST_F(Commands, VictoryAndDefeatTextsAndTheGoalWindow) {
  ASSERT_TRUE(gMessage.LoadFrom(fx::Bytes{'w', 'i', 'n', ' ', 'E', 'N', '\n', 'l', 'o', 's', 'e', ' ', 'E', 'N', '\n'}));
  Start("event 1\n wintext 1\n losetext 0\n goal\n id 3\n");
  Frame();
  EXPECT_STREQ(gScene.GetWinText(), "lose");
  EXPECT_STREQ(gScene.GetLoseText(), "win");
  EXPECT_TRUE(gGoalView.IsOpen());
  EXPECT_EQ(gGoalView.GetPrevious(), &gSceEve);
  EXPECT_TRUE(LogLines().empty());  // the goal line waits one frame
  EXPECT_EQ(gEngine.GetProcess(), &gGoalView);
  // A key closes the window, which hands back to the runner; its next line runs.
  gGoalView.OnKeyDown(65);
  for (int32_t k = 0; k < 5 && gEngine.GetProcess() == &gGoalView; ++k) gGoalView.Draw();
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  Frame();
  EXPECT_EQ(LogLines(), std::vector<std::string>{"錯誤的事件命令碼: " + Fault(1, 3, "ID:3")});
}

TEST_F(Commands, FaultLinesNameTheEventAndTheLineAndTheNextLineRuns) {
  LoadFlags({"援軍出現"});
  AddUnit(1);
  struct Case {
    std::string line, fault;
  };
  const std::vector<Case> cases = {
      {"id 3", "錯誤的事件命令碼: " + Fault(1, 0, "ID:3")},
      {"id 17", "錯誤的事件命令碼: " + Fault(1, 0, "ID:17")},
      {"id -1", "錯誤的事件命令碼: " + Fault(1, 0, "ID:-1")},
      {"flag on 沒有", Fault(1, 0, "無效的旗標名稱:沒有")},
      {"flag 2 援軍出現", Fault(1, 0, "無效的旗標命令")},
      {"loadani flash slot=16", Fault(1, 0, "動畫檔存放格不正確:16")},
      {"loadani nothing slot=3", Fault(1, 0, "找不到動畫檔:SceAni\\nothing.sf2")},
      {"freeani 16", Fault(1, 0, "動畫檔存放格不正確:16")},
      {"ani sprite=32", Fault(1, 0, "動畫編號不正確:32")},
      {"ani sprite=1 slot=16", Fault(1, 0, "不正確的動畫檔存放格")},
      {"ani sprite=1 slot=2", Fault(1, 0, "指定到空的動畫檔存放格2")},
      {"anictrl pause sprite=40", Fault(1, 0, "動畫編號不正確:40")},
      {"anictrl move sprite=1 frames=0", Fault(1, 0, "不正確的移動步數:0(>0)")},
      {"anictrl 9 sprite=1", Fault(1, 0, "錯誤的動畫命令:9")},
      {"walk unit=1 up*1", "SetMTIcon, " + Fault(1, 0, "扁扁人編號超出範圍:1")},
      {"points unit=7 xy(1,1)", "SetMCIcon, " + Fault(1, 0, "扁扁人編號超出範圍:7")},
      {"points unit=0 xy(1,1) longflag", "SetMCIcon, " + Fault(1, 0, "旗標名稱過長")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The faulty line is line 0 of event 1; a flag line after it shows that the event goes on.
    Load("event 1\n " + c.line + "\n flag on 援軍出現\n");
    gFlagMap.SetFlag("援軍出現", false);
    ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
    Frame();
    EXPECT_EQ(LogLines(), std::vector<std::string>{c.fault});
    EXPECT_TRUE(gFlagMap.GetFlag("援軍出現"));
    Frame();
    ClearLog();
  }
}

TEST_F(Commands, ALineTooShortForItsOperandsAtTheEndOfTheFileIsAWrongId) {
  LoadFlags({"援軍出現"});
  Start("event 1\n flag on 援軍出現\n short=27 ani sprite=1\n");
  Frame();
  EXPECT_TRUE(gFlagMap.GetFlag("援軍出現"));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"錯誤的事件命令碼: " + Fault(1, 1, "ID:4")});
}

TEST_F(Commands, FlagsAreSwitchedByNameWithoutWritingIntoTheLine) {
  LoadFlags({"援軍出現", "第一戰勝利"});
  // A name of the whole 16 bytes, followed directly by the next line.
  LoadFlags({"援軍出現", "abcdefghijklmnop"});
  Start("event 1\n flag on abcdefghijklmnop\n flag on 援軍出現\n flag off 援軍出現\n");
  Frame();
  EXPECT_TRUE(gFlagMap.GetFlag("abcdefghijklmnop"));
  EXPECT_FALSE(gFlagMap.GetFlag("援軍出現"));
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(Commands, MessageSpeakers) {
  ASSERT_TRUE(gMessage.LoadFrom(fx::Bytes{'a', ' ', 'C', 'W', ' ', 'E', 'N', '\n'}));
  gMessage.SetPos(0, 400);
  fx::Sf2Bank face;
  face.AddSpriteFrame(face.AddPicture(48, 48, std::vector<uint16_t>(48 * 48, 0x7C00)));
  fx::WriteLoose(dir_, {{"Face", "Face004.sf2", fx::BuildSf2(face)}, {"Face", "Face006.sf2", fx::BuildSf2(face)}});
  struct Case {
    std::string what, line;
    int32_t actor;
    int32_t cursorX, cursorY;  // where the cursor was pointed, -1 when not
    bool shown, face;
  };
  // Units (person, face, present) at tiles (1,1) .. (4,4): 0 (4, 4, absent); 1 (6, 6) at HP 0;
  // 2 (6, 6); 3 (8, 6).
  const std::vector<Case> cases = {
      {"the actor of a tile event", "msg 0 speaker=-2", 3, 4 * 48, 4 * 48, true, true},
      {"no actor after a map change", "msg 0 speaker=-2", -1, -1, -1, false, false},
      {"by person: an absent unit is found", "msg 0 speaker=4 person", -1, 1 * 48, 1 * 48, true, true},
      {"by person: lying defeated is skipped", "msg 0 speaker=6 person", -1, 3 * 48, 3 * 48, true, true},
      {"by person: nobody", "msg 0 speaker=5 person", -1, -1, -1, false, false},
      {"by index: lying defeated speaks without the cursor", "msg 0 speaker=1", -1, -1, -1, false, true},
      {"by index past the units: the cursor, no face", "msg 0 speaker=9", -1, -1, -1, true, false},
      {"a face of its own", "msg 0 speaker=-1 face=4", -1, -1, -1, false, true},
      {"no speaker and a negative face: no face", "msg 0 speaker=-1 face=-1", -1, -1, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gScene.Release();
    gScene.SetMapForTests(14, 11);
    ASSERT_TRUE(gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr()));
    struct U {
      int32_t person, face;
      bool present;
    };
    const std::array<U, 4> units{{{4, 4, false}, {6, 6, true}, {6, 6, true}, {8, 6, true}}};
    for (size_t i = 0; i < units.size(); ++i) {
      AddUnit(1, static_cast<int32_t>(i) + 1, static_cast<int32_t>(i) + 1, 0, 0, units[i].present);
      clCharData* ch = gScene.GetIcon(static_cast<int32_t>(i))->GetCharData();
      ch->SetData(attr::kPersonId, units[i].person);
      ch->SetData(attr::kBaseId, units[i].face);
    }
    gScene.GetIcon(1)->GetCharData()->SetData(attr::kHP, 0);
    gMessage.Reset();
    ASSERT_TRUE(gMessage.LoadFrom(fx::Bytes{'a', ' ', 'C', 'W', ' ', 'E', 'N', '\n'}));
    Load("event 1\n " + c.line + "\n");
    gCursor.MoveTo(480, 432);  // no unit's tile
    ASSERT_TRUE(gSceEve.Creat(1, &gScene, 10, c.actor, -1));
    gSceEve.Update();
    EXPECT_EQ(gCursor.GetX(), c.cursorX < 0 ? 480 : c.cursorX);
    EXPECT_EQ(gCursor.GetY(), c.cursorY < 0 ? 432 : c.cursorY);
    EXPECT_EQ(gMessage.HasFace(), c.face);
    EXPECT_EQ(gEngine.GetProcess(), &gMessage);
    const SceneEventRecord* e = gScene.GetSceneEvent(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetType(), 17);
    EXPECT_EQ(e->I32(sev::closemsg::kShowCursor), c.shown ? 1 : 0);
    EXPECT_EQ(e->I32(sev::closemsg::kFramesLeft), -1);
    gSceEve.EnterDrawList();
    gSceEve.PostUpdate();
    gScene.ClearSceneEvents();
  }
}

TEST_F(Commands, AMessageWithATimeFinishesByItself) {
  ASSERT_TRUE(gMessage.LoadFrom(fx::Bytes{'a', ' ', 'C', 'W', ' ', 'E', 'N', '\n'}));
  gMessage.SetPos(0, 400);
  Start("event 1\n msg 0 time=5 wait\n id 3\n");
  // Frame 1 shows it and starts the count; the fifth run finishes it.
  for (int frame = 1; frame <= 5; ++frame) {
    Frame();
    EXPECT_EQ(gMessage.IsFinished(), frame == 5) << frame;
  }
  FramesUntil([] { return !LogLines().empty(); }, 20);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"錯誤的事件命令碼: " + Fault(1, 1, "ID:3")});
}

TEST_F(Commands, SpriteBanksAndTheirSlots) {
  Start("event 1\n loadani flash slot=3\n loadani eight slot=3\n freeani 3\n freeani 3\n loadani eight slot=3\n"
        " ani sprite=5 slot=3 x=1 y=1\n ani sprite=5 slot=3 x=1 y=1\n ani sprite=6 slot=3 layer=1\n"
        " ani sprite=7 slot=3 layer=-2\n");
  Frame();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{Fault(1, 1, "動畫檔存放格3使用中"), Fault(1, 6, "指定動畫編號5使用中"),
                                                  Fault(1, 7, "指定到不正確的層頁1(-1-0)"),
                                                  Fault(1, 8, "指定到不正確的層頁-2(-1-0)")}));
  EXPECT_NE(gSceEve.GetBank(3), nullptr);
  EXPECT_TRUE(gSceEve.GetAniPtr(5)->IsLoaded());
  EXPECT_EQ(gSceEve.GetAniPtr(5)->GetAni().GetFrameCount(), 8);  // the second bank, loaded after the free
  // The event is over: the next frame releases its sprites and banks.
  Frame();
  EXPECT_EQ(gSceEve.GetBank(3), nullptr);
  EXPECT_FALSE(gSceEve.GetAniPtr(5)->IsLoaded());
}

TEST_F(Commands, FreeingABankKeepsItsSpritesPlayingUntilTheEventEnds) {
  Start("event 1\n loadani eight slot=0\n ani sprite=4 slot=0 loops=0\n freeani 0\n"
        " anictrl move sprite=4 dx=4 frames=3 wait\n end\n");
  std::vector<int32_t> frames;
  for (int i = 0; i < 3; ++i) frames.push_back(FrameSeeing(4).frame);
  EXPECT_EQ(gSceEve.GetBank(0), nullptr);
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2}));
  FramesUntil([] { return !gSceEve.GetAniPtr(4)->IsLoaded(); }, 10);
  EXPECT_FALSE(gSceEve.GetAniPtr(4)->IsLoaded());
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(Commands, FramesAndPositionFromABankOfKnownDelays) {
  // Delays 2, 1, 3, 1: frame 0 shows twice, 1 once, 2 three times; the run
  // that finds the last frame at its last tick ends the play before it shows.
  Start("event 1\n loadani flash slot=0\n ani sprite=2 slot=0 x=3 y=2 depth=7 release wait\n id 3\n");
  const int32_t x = 3 * 48 + 48, y = 2 * 48 + 48;  // the screen layer: position plus the work image's margin
  const std::vector<Seen> expected = {{true, 0, x, y}, {true, 0, x, y}, {true, 1, x, y},
                                      {true, 2, x, y}, {true, 2, x, y}, {true, 2, x, y}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(FrameSeeing(2), expected[i]) << "frame " << i + 1;
    EXPECT_TRUE(LogLines().empty());
  }
  EXPECT_EQ(gSceEve.GetAniPtr(2)->GetDepth(), 7);
  // Frame 7 releases it and waits no more; frame 8 runs the next line.
  EXPECT_FALSE(FrameSeeing(2).loaded);
  Frame();
  EXPECT_EQ(LogLines(), std::vector<std::string>{"錯誤的事件命令碼: " + Fault(1, 2, "ID:3")});
}

TEST_F(Commands, FramesSevenToTwoPlayBackwardsAndHoldTheLast) {
  Start("event 1\n loadani eight slot=0\n ani sprite=0 slot=0 pixels x=100 y=50 first=7 last=2\n");
  std::vector<int32_t> frames;
  for (int i = 0; i < 8; ++i) frames.push_back(FrameSeeing(0).frame);
  // The event ended in frame 1, so frame 2 released its sprite: hold it with a wait instead.
  EXPECT_EQ(frames[0], 7);
  EXPECT_EQ(frames[1], -1);

  Start("event 1\n loadani eight slot=0\n ani sprite=0 slot=0 pixels x=100 y=50 first=7 last=2\n"
        " anictrl move sprite=0 dx=48 dy=-24 frames=12 wait\n end\n");
  frames.clear();
  Seen last{};
  for (int i = 0; i < 8; ++i) {
    last = FrameSeeing(0);
    frames.push_back(last.frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{7, 6, 5, 4, 3, 2, 2, 2}));
  // The sprite's event (slot 0) places it before the move (slot 1) runs: in
  // frame 8 it shows seven runs of a 12-frame move of (48, -24), 48 * 7 / 12 = 28
  // and -24 * 7 / 12 = -14, plus the work image's margin.
  EXPECT_EQ(last.x, 100 + 28 + 48);
  EXPECT_EQ(last.y, 50 - 14 + 48);
}

TEST_F(Commands, AnEndlessSpriteWithAWaitPlaysOnceAndSaysSo) {
  Start("event 1\n loadani eight slot=0\n ani sprite=0 slot=0 first=0 last=2 loops=0 release wait\n id 3\n");
  Frame();
  EXPECT_EQ(LogLines(), std::vector<std::string>{Fault(1, 1, "'無限循環'+'等待'->系統鎖死, 循環失效")});
  ClearLog();
  // Bank frames 0 and 1 show in frames 1 and 2; frame 3 finds the last one at
  // its last tick and ends the play; the next line runs in frame 4.
  const int frames = FramesUntil([] { return !LogLines().empty(); }, 50);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"錯誤的事件命令碼: " + Fault(1, 2, "ID:3")});
}

TEST_F(Commands, PausedSpritesAreDrawnButNotStepped) {
  Start("event 1\n loadani eight slot=0\n ani sprite=1 slot=0 first=0 last=7 loops=3\n anictrl pause sprite=1\n"
        " anictrl depth sprite=1 depth=-5\n anictrl move sprite=1 dx=8 frames=2 wait\n anictrl resume sprite=1\n"
        " anictrl move sprite=1 dx=8 frames=2 wait\n anictrl clear sprite=1\n anictrl move sprite=1 dx=8 frames=1 wait\n");
  EXPECT_EQ(FrameSeeing(1).frame, 0);
  EXPECT_EQ(gSceEve.GetAniPtr(1)->GetDepth(), -5);
  EXPECT_TRUE(gSceEve.IsAniPaused(1));
  // The two-frame move waits in frames 1 and 2 and ends in frame 3 without a wait.
  EXPECT_EQ(FrameSeeing(1).frame, 0);
  EXPECT_EQ(FrameSeeing(1).frame, 0);
  EXPECT_TRUE(gSceEve.IsAniPaused(1));
  EXPECT_EQ(FrameSeeing(1).frame, 0);  // resumed in this frame's lines, stepped after the draw
  EXPECT_FALSE(gSceEve.IsAniPaused(1));
  EXPECT_EQ(FrameSeeing(1).frame, 1);
}

// The scene event record a line posts: 141 zero bytes, the line's operand
// block from its byte 4 at record byte 9, then the named fields.
using Image = std::array<uint8_t, 141>;
Image Posted(const fx::Bytes& line, size_t block) {
  Image r{};
  for (size_t i = 0; i < block; ++i) r[9 + i] = line[4 + i];
  return r;
}
void Put32(Image& r, size_t off, int32_t v) {
  for (size_t i = 0; i < 4; ++i) r[off + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

TEST_F(Commands, PostedRecordsByteForByte) {
  ASSERT_TRUE(gMessage.LoadFrom(fx::Bytes{'a', ' ', 'E', 'N', '\n'}));
  // Flag name of 16 distinct bytes, defined.
  std::string flag;
  for (int i = 0; i < 16; ++i) flag.push_back(static_cast<char>('A' + i));
  LoadFlags({flag});
  AddUnit(1, 2, 3);
  AddUnit(1, 5, 6);

  auto distinct = [](uint32_t id, size_t length, uint8_t from) {
    fx::Bytes b(length);
    b[0] = static_cast<uint8_t>(id);
    for (size_t i = 4; i < length; ++i) b[i] = static_cast<uint8_t>(from + i);
    return b;
  };
  // Message: speaker by index -1 (no unit), message 0, no wait; every other byte distinct.
  fx::Bytes msg = distinct(1, 16, 0x40);
  msg[4] = 0; msg[5] = 0;        // message 0
  msg[6] = 0;                    // by index
  msg[7] = 0xFF; msg[8] = 0xFF;  // speaker -1
  msg[9] = 0xFF; msg[10] = 0xFF;  // no face
  msg[13] = 0x07; msg[14] = 0;   // time 7
  msg[15] = 0;
  // Sprite: number 5, slot 1, layer -1, pixels, then distinct bytes; frames 2 and 1, 3 loops.
  fx::Bytes ani = distinct(4, 28, 0x50);
  ani[4] = 5; ani[5] = 1; ani[6] = 0xFF; ani[7] = 1;
  ani[20] = 2; ani[21] = 0; ani[22] = 1; ani[23] = 0;
  ani[25] = 3; ani[26] = 0; ani[27] = 0;
  // Sprite move: sprite 5, distinct distances, 9 frames.
  fx::Bytes move = distinct(7, 23, 0x60);
  move[4] = 3; move[5] = 5;
  move[14] = 9; move[15] = 0; move[16] = 0; move[17] = 0;
  // Walk: unit 1, distinct steps (0 never ends the list early here).
  fx::Bytes walk = distinct(8, 42, 0x70);
  walk[4] = 1; walk[5] = 0;
  // Points: unit 1, distinct bytes, the defined flag name, terminator 0.
  fx::Bytes points = distinct(9, 88, 0x10);
  points[4] = 1; points[5] = 0;
  for (size_t i = 0; i < 16; ++i) points[70 + i] = static_cast<uint8_t>(flag[i]);
  points[86] = 0;

  auto hex = [](const fx::Bytes& b) {
    std::string s = "raw";
    char t[4];
    for (uint8_t v : b) {
      std::snprintf(t, sizeof t, " %02x", v);
      s += t;
    }
    return s;
  };
  Start("event 1\n loadani flash slot=1\n " + hex(msg) + "\n " + hex(ani) + "\n " + hex(move) + "\n " + hex(walk) +
        "\n " + hex(points) + "\n");
  // The lines alone, without the scene's update that would run the events.
  ASSERT_TRUE(gSceEve.Initial());
  while (gSceEve.IsRunning()) gSceEve.ExecLine();
  EXPECT_TRUE(LogLines().empty());

  Image m = Posted(msg, 12);
  Put32(m, 1, 17);
  Put32(m, 129, 0);  // no speaker: the cursor is not shown
  Put32(m, 133, 7);
  Image a = Posted(ani, 24);
  Put32(a, 1, 7);
  Put32(a, 121, 0);
  Put32(a, 125, 1);  // last frame
  Put32(a, 129, 2);  // first frame
  Put32(a, 133, 3);  // plays
  Image v{};
  Put32(v, 1, 8);
  Put32(v, 109, 5);
  Put32(v, 113, move[22]);
  Put32(v, 125, static_cast<int32_t>(move[10] | move[11] << 8 | move[12] << 16 | uint32_t{move[13]} << 24));
  Put32(v, 129, static_cast<int32_t>(move[6] | move[7] << 8 | move[8] << 16 | uint32_t{move[9]} << 24));
  Put32(v, 133, 9);
  Image w = Posted(walk, 38);
  Put32(w, 1, 2);
  Put32(w, 5, 1);
  Image p = Posted(points, 84);
  Put32(p, 1, 3);
  Put32(p, 5, 1);
  Put32(p, 109, 6 * 48);  // the unit's y
  Put32(p, 113, 5 * 48);  // and x
  const std::vector<Image> expected = {m, a, v, w, p};
  for (size_t slot = 0; slot < expected.size(); ++slot) {
    const SceneEventRecord* e = gScene.GetSceneEvent(static_cast<int32_t>(slot));
    ASSERT_NE(e, nullptr);
    Image got = e->Image();
    EXPECT_EQ(got[0], 1);
    got[0] = 0;  // the active byte, set by the scene
    EXPECT_EQ(got, expected[slot]) << "slot " << slot;
  }
}

TEST_F(Commands, AnUndefinedFlagNameOfAPointsLineBecomesAlwaysSetAndLogsOnce) {
  AddUnit(1);
  Start("event 1\n points unit=0 xy(0,0) flag=沒有\n points unit=0 xy(0,0)\n");
  ASSERT_TRUE(gSceEve.Initial());
  while (gSceEve.IsRunning()) gSceEve.ExecLine();
  EXPECT_EQ(LogLines(), std::vector<std::string>{"SetMCIcon, " + Fault(1, 0, "無效旗標名稱:沒有")});
  EXPECT_EQ(gScene.GetSceneEvent(0)->Name(75, 16), "無");
  EXPECT_EQ(gScene.GetSceneEvent(1)->Name(75, 16), "無");
  // The same lines again: the name in the line is now "無".
  gScene.ClearSceneEvents();
  ClearLog();
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  ASSERT_TRUE(gSceEve.Initial());
  while (gSceEve.IsRunning()) gSceEve.ExecLine();
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(gScene.GetSceneEvent(0)->Name(75, 16), "無");
}

}  // namespace
