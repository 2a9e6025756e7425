// The map cursor and screen commands: the records they post, the glides, the
// view after each move and shake, the boxes over the view, the waits and the
// guards against effects that would never end.
#include <string>
#include <vector>

#include "engine/colorbox.h"
#include "events/event_test_support.h"

namespace {

using et::LogLines;

std::string Fault(int line, const std::string& text) { return "Eve:1 Line:" + std::to_string(line) + " " + text; }

using Image = std::array<uint8_t, SceneEventRecord::kSize>;
// Writes the low byte first at an offset that need not be aligned. Going through uint32_t turns a
// negative value into its two's complement bytes: 288 (0x120) gives 20 01 00 00.
void PutImage32(Image& r, size_t off, int32_t v) {
  for (size_t i = 0; i < 4; ++i) r[off + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
// Byte 0 is the active byte, set by the scene and not by the line, so it is cleared and the
// expected images can leave it zero. The slot must hold a record, since the pointer is used
// unchecked.
Image Got(int32_t slot) {
  Image got = gScene.GetSceneEvent(slot)->Image();
  got[0] = 0;
  return got;
}

class CursorAndScreen : public et::EventFixture {
 protected:
  // Tests that loop over cases call this again after resetting the globals, because the flag and
  // the map have to be there anew. 黃昏 is the flag name the scripts may use; 沒有 stays undefined for
  // the fault cases.
  void SetUp() override {
    EventFixture::SetUp();
    LoadFlags({"黃昏"});
    gScene.SetMapForTests(40, 30);
  }
  void Start(const std::string& lines) {
    Load("event 1\n" + lines + "\n");
    // A failed ASSERT leaves just this helper; the test that called it goes on.
    ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  }
  // The lines alone, without the scene's frame.
  void Lines(const std::string& lines) {
    Start(lines);
    ASSERT_TRUE(gSceEve.Initial());
    while (gSceEve.IsRunning()) {
      gSceEve.ExecLine();
      // Drops the wait that a line may have set, so lines marked "wait" follow each other without
      // the frames that would use up their effects. The posted records keep their starting values
      // and can be compared.
      gSceEve.ClearWait();
    }
  }
  static std::pair<int32_t, int32_t> View() { return {gScene.GetViewX(), gScene.GetViewY()}; }
  static int32_t V(int32_t n) { return gScene.GetVer(n); }
};

// --- Cursor ---

TEST_F(CursorAndScreen, CursorRecordsByteForByte) {
  AddUnit(1, 5, 6);
  // The glide to a unit has no time of its own and derives its frames from this setting; 0 gives
  // the 16 pixels a frame worked out below.
  gCursorSpeed = 0;
  gCursor.MoveTo(10, 20);
  Lines(" cursor glide x=3 y=2 time=7 form=2 follow=1 show wait\n cursor glideunit unit=0 form=3 follow=2\n"
        " cursor form form=2 time=9 show wait\n cursor show time=4 wait");
  EXPECT_TRUE(LogLines().empty());
  Image glide{};
  // The type is at 1, the form at 101, the start y and x at 109 and 113, the follow mode at 117,
  // the frames at 121 and the target y and x at 125 and 129. Each y comes before its x. Offsets
  // 105 and 133 hold the show and wait options, both 1 here.
  PutImage32(glide, 1, 15);
  PutImage32(glide, 101, 2);
  PutImage32(glide, 105, 1);
  PutImage32(glide, 109, 20);
  PutImage32(glide, 113, 10);
  PutImage32(glide, 117, 1);
  PutImage32(glide, 121, 7);
  PutImage32(glide, 125, 2 * 48);
  PutImage32(glide, 129, 3 * 48);
  PutImage32(glide, 133, 1);
  EXPECT_EQ(Got(0), glide);
  // To the unit at (240, 288): trunc(sqrt(230^2 + 268^2)) = 353 pixels at
  // 2 x 8 a frame: (353 + 15) / 16 = 23 frames.
  Image unit{};
  // This line has neither show nor wait, so 105 and 133 stay zero. The distances are 240 - 10 =
  // 230 and 288 - 20 = 268.
  PutImage32(unit, 1, 15);
  PutImage32(unit, 101, 3);
  PutImage32(unit, 109, 20);
  PutImage32(unit, 113, 10);
  PutImage32(unit, 117, 2);
  PutImage32(unit, 121, 23);
  PutImage32(unit, 125, 288);
  PutImage32(unit, 129, 240);
  EXPECT_EQ(Got(1), unit);
  Image form{};
  PutImage32(form, 1, 16);
  PutImage32(form, 121, 1);
  PutImage32(form, 125, 2);
  PutImage32(form, 129, 1);
  PutImage32(form, 133, 9);
  EXPECT_EQ(Got(2), form);
  Image show{};
  PutImage32(show, 1, 14);
  PutImage32(show, 129, 1);
  PutImage32(show, 133, 4);
  EXPECT_EQ(Got(3), show);
}

TEST_F(CursorAndScreen, AHundredPixelsAtSpeedSettingThreeGlideInThreeFrames) {
  gCursorSpeed = 3;
  gCursor.MoveTo(0, 0);
  Start(" cursor glide x=60 y=80 pixels wait\n var d=0 = 1");
  Frame();
  EXPECT_EQ(gScene.GetSceneEvent(0)->I32(121), 3);
  // One of three steps: 60 / 3 = 20, and 80 / 3 = 26.67 is cut to 26. The last step must still
  // land exactly on the target.
  EXPECT_EQ(gCursor.GetX(), 20);
  EXPECT_EQ(gCursor.GetY(), 26);
  Frame();
  Frame();
  EXPECT_EQ(gCursor.GetX(), 60);
  EXPECT_EQ(gCursor.GetY(), 80);
  // The glide has arrived, but its wait still holds back the line after it in this frame.
  EXPECT_EQ(V(0), 0);
  EXPECT_LT(FramesUntil([] { return V(0) == 1; }, 10), 10);
}

TEST_F(CursorAndScreen, ShowingTheCursorLetsTheNextLinesRunInItsFrameAndHoldsTheHandBack) {
  Start(" cursor show time=3 wait\n var d=0 = 1\n var d=1 = 2");
  Frame();
  EXPECT_EQ(V(0), 1);
  EXPECT_EQ(V(1), 2);
  // The lines have run out, yet the runner stays the current process until the cursor's event has
  // ended.
  EXPECT_FALSE(gSceEve.IsRunning());
  // The event holds the runner while it shows the cursor: three runs.
  Frame();
  Frame();
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  Frame();
  Frame();
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
}

TEST_F(CursorAndScreen, CursorJumpsAndFaults) {
  AddUnit(1, 5, 6);
  Lines(" cursor jump x=4 y=3 follow=0\n cursor 6\n cursor glideunit unit=1\n cursor jumpunit unit=-1\n"
        " cursor show time=0\n cursor form time=-2 form=1");
  EXPECT_EQ(gCursor.GetX(), 192);
  EXPECT_EQ(gCursor.GetY(), 144);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{Fault(1, "無效的游標命令"), Fault(2, "不正確的人員編號"), Fault(3, "不正確的人員編號"),
                                      Fault(4, "無效的遲延時間:0"), Fault(5, "無效的遲延時間:-2")}));
  // The two timed ones are posted all the same.
  EXPECT_EQ(gScene.GetSceneEvent(0)->GetType(), 14);
  EXPECT_EQ(gScene.GetSceneEvent(1)->GetType(), 16);
  // Jumping to a unit with the view: the view centres it, kept on the map.
  Lines(" cursor jumpunit unit=0 follow=2");
  EXPECT_EQ(gCursor.GetX(), 240);
  // Centring a 640 x 480 view gives x = 240 - 320 = -80, held at 0, and y = 288 - 240 = 48.
  EXPECT_EQ(View(), std::make_pair(0, 288 - 240));
}

// --- Screen ---

TEST_F(CursorAndScreen, TheViewAfterEachGlideAndJump) {
  // "frames" counts the posting frame too; 0 marks a jump, which is done within that frame and
  // leaves no event.
  struct Case {
    const char* line;
    std::pair<int32_t, int32_t> from, to;
    int frames;
  };
  // Without "pixels" the operands are tiles of 48: by (1, 2) from (100, 100) ends at (148, 196).
  // The target (-30, 500) shows that a scroll is not held to the map's edge. The two variable
  // lines read 2 from variable 3 and 1 from variable 4, set in the loop.
  const std::vector<Case> cases = {
      {"screen scrollto p1=2 p2=1 time=4 wait", {0, 0}, {96, 48}, 4},
      {"screen scrollto p1=-30 p2=500 pixels time=3", {100, 100}, {-30, 500}, 3},
      {"screen scrollby p1=-10 p2=20 pixels time=5 wait", {100, 100}, {90, 120}, 5},
      {"screen scrollby p1=1 p2=2 time=2", {100, 100}, {148, 196}, 2},
      {"screen jumpto p1=2 p2=3", {100, 100}, {96, 144}, 0},
      {"screen jumpto p1=2 p2=3 pixels", {100, 100}, {2, 3}, 0},
      {"screen jumpby p1=1 p2=-1", {100, 100}, {148, 52}, 0},
      {"screen jumpby p1=1 p2=-1 pixels", {100, 100}, {101, 99}, 0},
      {"screen scrolltovar p1=3 p2=4 time=2 wait", {10, 10}, {96, 48}, 2},
      {"screen scrollbyvar p1=3 p2=4 pixels time=2", {10, 10}, {12, 11}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    qt::ResetAllForTests();
    SetUp();
    *gScene.GetVerPtr(3) = 2;
    *gScene.GetVerPtr(4) = 1;
    gScene.SetViewPos(c.from.first, c.from.second);
    Start(std::string(" ") + c.line);
    Frame();
    if (c.frames == 0) {
      EXPECT_FALSE(gScene.IsSceneEventActive(0));
    } else {
      // The posting frame above was the first step, so this adds c.frames - 1 more. Before each of
      // them the view must still be short of the target, which catches a glide that ends early.
      for (int f = 1; f < c.frames; ++f) {
        EXPECT_NE(View(), c.to) << "frame " << f;
        Frame();
      }
    }
    EXPECT_EQ(View(), c.to);
    // The hand-back to the scene must not shift the view, so it is checked again afterwards.
    FramesUntil([] { return gEngine.GetProcess() == &gScene; }, 20);
    EXPECT_EQ(View(), c.to);
    EXPECT_TRUE(LogLines().empty());
  }
}

TEST_F(CursorAndScreen, AShakeSwingsAndReturnsTheViewExactly) {
  gScene.SetViewPos(100, 70);
  Start(" screen shake p1=8 p2=1 p3=2 p5=1 pixels time=6 wait\n var d=0 = 1");
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (int f = 0; f < 7; ++f) {
    Frame();
    seen.push_back(View());
  }
  // The view swings by (8, 1) around (100, 70): minus, centre, plus, centre, then over again. The
  // seventh entry comes after the six timed frames and must be the exact start.
  const std::vector<std::pair<int32_t, int32_t>> expected = {{92, 69}, {100, 70}, {108, 71}, {100, 70},
                                                             {92, 69}, {100, 70}, {100, 70}};
  EXPECT_EQ(seen, expected);
  EXPECT_LT(FramesUntil([] { return V(0) == 1; }, 5), 5);
}

TEST_F(CursorAndScreen, BrightnessColourLayerAndFlashBoxes) {
  gFlagMap.SetFlag("黃昏", true);
  Lines(" screen bright p1=40 p2=10 p3=777 flag=黃昏\n"
        " screen layer p1=5 p2=10 p3=-4 p4=20 p5=0x111 p6=0x222 p7=0x333 p8=0x444 p9=999 time=10 wait\n"
        " screen flash p1=1 p2=2 p3=3 p4=4 p5=0 p9=55 time=0");
  // Both faults come from the flash, with p5=0 and time=0. It still gets its box and its record,
  // as the third row below expects.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{Fault(2, "錯誤的出現時間"), Fault(2, "錯物的持續時間")}));
  struct Want {
    std::array<uint16_t, 4> corners;
    int32_t level0, level1, depth, mode, lifetime;
  };
  // The corners take the second and third colours in swapped order: 1, 2, 3, 4 becomes 1, 3, 2, 4.
  // A brightness of 40 is cut to 32, and a line with no time gets the huge lifetime.
  const Want want[3] = {{{0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}, 0, 32, 777, 2, 2000000000},
                        {{0x111, 0x333, 0x222, 0x444}, 0, 5, 999, 2, 10},
                        {{1, 3, 2, 4}, 0, 0, 55, 0, 0}};
  for (int32_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    clColorBox* box = gColorBoxPool.GetBox(n);
    ASSERT_TRUE(box->IsCreated());
    const ColorBoxRecord& r = box->GetRecord();
    EXPECT_EQ(r.x, 48);
    EXPECT_EQ(r.y, 48);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(r.corners, want[n].corners);
    EXPECT_EQ(r.params[0], want[n].level0);
    EXPECT_EQ(r.params[1], want[n].level1);
    EXPECT_EQ(r.depth, want[n].depth);
    EXPECT_EQ(r.drawMode, want[n].mode);
    EXPECT_EQ(r.lifetime, want[n].lifetime);
    const SceneEventRecord* e = gScene.GetSceneEvent(n);
    EXPECT_EQ(e->GetType(), 12 + (n == 2 ? 1 : 0));
    // The record keeps the number of its box, which ties the event to that box.
    EXPECT_EQ(e->I32(133), n);
    EXPECT_EQ(e->U8(9), 7 + n);  // the operands from the sub-operation on
  }
  // The layer's record: its levels and the wait byte at their places.
  const SceneEventRecord* layer = gScene.GetSceneEvent(1);
  // The sub-operation is the single byte at 9, so p1 to p4 follow at 10, 14, 18 and 22, unaligned.
  EXPECT_EQ(layer->I32(10), 5);
  EXPECT_EQ(layer->I32(14), 10);
  EXPECT_EQ(layer->I32(18), -4);
  EXPECT_EQ(layer->I32(22), 20);
  EXPECT_EQ(layer->I32(50), 10);
  EXPECT_EQ(layer->U8(72), 1);
  EXPECT_EQ(gScene.GetSceneEvent(0)->Name(55, 16), "黃昏");
}

TEST_F(CursorAndScreen, LockFreezesAtOnceAndADelayWaitsWithoutItsWaitByte) {
  Start(" screen lock time=2\n var d=0 = 1");
  gEngine.ClearDraw();
  // The frame's phases are called one by one so that the freeze can be seen between the update and
  // the rest of the frame.
  gSceEve.Update();
  EXPECT_TRUE(gScene.IsFrozen());
  gSceEve.EnterDrawList();
  gSceEve.PostUpdate();
  EXPECT_EQ(V(0), 0);
  // Two runs of the pause hold the runner through the next two frames.
  EXPECT_EQ(FramesUntil([] { return V(0) == 1; }), 3);

  struct Case {
    const char* line;
    int frames;  // frames after the posting one until the next line runs
  };
  // A pause of 0 still costs one run, the same as 1; from there a pause of n lets the next line
  // run n + 1 frames after the posting one.
  for (const Case& c : {Case{"screen delay time=0", 2}, Case{"screen delay time=1", 2}, Case{"screen delay time=2", 3},
                        Case{"screen delay time=5", 6}, Case{"screen lock time=0", 2}}) {
    SCOPED_TRACE(c.line);
    qt::ResetAllForTests();
    SetUp();
    Start(std::string(" ") + c.line + "\n var d=0 = 1");
    Frame();
    EXPECT_EQ(V(0), 0);
    EXPECT_EQ(FramesUntil([] { return V(0) == 1; }), c.frames);
  }
}

TEST_F(CursorAndScreen, GuardsAgainstEffectsThatNeverEnd) {
  Lines(" screen bright time=0 wait\n screen shake p1=1 p3=1 p4=-1 p5=1 wait\n screen layer flag=沒有\n"
        " screen 12\n screen shake p1=1 p3=1 p4=3 p5=1 wait\n screen bright p1=4 flag=黃昏");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{Fault(0, "無限循環發生"), Fault(1, "無限循環發生"),
                                                  Fault(2, "無效的旗標名稱:沒有"), Fault(3, "無效的畫面命令")}));
  // The decaying shake and the box without a wait were posted, nothing else.
  EXPECT_EQ(gScene.GetSceneEvent(0)->GetType(), 11);
  EXPECT_EQ(gScene.GetSceneEvent(1)->GetType(), 12);
  EXPECT_FALSE(gScene.IsSceneEventActive(2));
  EXPECT_TRUE(gColorBoxPool.GetBox(0)->IsCreated());
  EXPECT_FALSE(gColorBoxPool.GetBox(1)->IsCreated());
}

TEST_F(CursorAndScreen, BoxEventsEndWithTheHandBackAndLeaveALaterBoxAlone) {
  gFlagMap.SetFlag("黃昏", true);
  Start(" screen layer p1=8 p3=4 p5=0x1234 p9=5 flag=黃昏");
  Frame();
  EXPECT_TRUE(gColorBoxPool.GetBox(0)->IsCreated());
  EXPECT_TRUE(gScene.IsSceneEventActive(0));
  Frame();  // the hand-back removes the box; its event ends in this frame
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_FALSE(gColorBoxPool.GetBox(0)->IsCreated());
  EXPECT_FALSE(gScene.IsSceneEventActive(0));
  // A later box of the same number outlives the flag that the old event read.
  ColorBoxRecord r;
  r.dst = &gScreen;
  r.width = r.height = 8;
  r.lifetime = 100;
  // The pool hands out number 0 again, the same number that the ended event held in its record.
  ASSERT_EQ(gColorBoxPool.Add(r), 0);
  // Were the old event still active, clearing its flag would make it take box 0 away from its new
  // owner.
  gFlagMap.SetFlag("黃昏", false);
  Frame();
  Frame();
  EXPECT_TRUE(gColorBoxPool.GetBox(0)->IsCreated());
}

TEST_F(CursorAndScreen, TheVariableScrollsReadPOneBeforePTwo) {
  // Both variable numbers out of range: their faults come in operand order.
  for (const char* line : {" screen scrolltovar p1=50 p2=-2 time=10", " screen scrollbyvar p1=50 p2=-2 time=10"}) {
    SCOPED_TRACE(line);
    qt::ResetAllForTests();
    SetUp();
    Lines(line);
    // C++ leaves the order of evaluating call arguments open, so reading both variables inside one
    // call could swap these two lines.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"clScene::GetVerPtr: 參數錯誤50", "clScene::GetVerPtr: 參數錯誤-2"}));
    // The scroll is posted in spite of both faults.
    EXPECT_EQ(gScene.GetSceneEvent(0)->GetType(), 10);
  }
}

}  // namespace
