// The message window as the running engine shows it: the play-through with a
// portrait, a pause and an option list, the hand-over to and from the
// covered screen, the drawing rules and the sample game's texts.
#include "battle/scene.h"
#include "data/namedata.h"
#include "engine/keyinput.h"
#include "events/sceeve.h"
#include "message_window_support.h"
#include "town/city.h"

namespace {

using mw::kSelected;
using mw::kText;

class MessageWindowTest : public mw::WindowTest {
 protected:
  // Runs frames until cond holds (at most cap); false when it never did.
  template <typename Cond>
  bool RunUntil(Cond cond, int cap = 100) {
    for (int f = 0; f < cap; ++f) {
      if (cond()) return true;
      h_->RunFrames(1);
    }
    return cond();
  }
  void Press(int32_t vk) {
    h_->KeyDown(vk);
    h_->KeyUp(vk);
  }
};

TEST_F(MessageWindowTest, MessageWindowPlaythrough) {
  LoadTexts({"走吧？ CW CR SELECT 1 甲 CR 乙 CR 丙 SELEND CR 好 CW"});
  ASSERT_TRUE(gMessage.LoadFace(0, 1));
  gMessage.Show(0, &town_);
  EXPECT_EQ(gEngine.GetProcess(), &gMessage);
  EXPECT_EQ(gCity.IsRunning(), 0);

  // The question, then the pause with its blinking mark and the portrait.
  ASSERT_TRUE(RunUntil([] { return gMessage.IsPausing(); }));
  h_->RunFrames(1);
  EXPECT_EQ(Line(0), fx::CellsOf("走吧？", kText));
  EXPECT_EQ(Pixel(361, 491), mw::kMarkColourBase + gFrameCount % 12);
  h_->RunFrames(1);
  EXPECT_EQ(Pixel(361, 491), mw::kMarkColourBase + gFrameCount % 12);
  EXPECT_EQ(Pixel(50, 50), mw::kFaceColour1);
  EXPECT_EQ(Pixel(100, 370), mw::kWindowColour);

  // A click ends the pause; the list scrolls the question off and waits.
  h_->LButtonDown(300, 400);
  ASSERT_TRUE(RunUntil([] { return gMessage.GetState() == clMessage::kChoosing; }));
  h_->RunFrames(1);
  EXPECT_EQ(gMessage.GetOptionCount(), 3);
  EXPECT_EQ(Line(0), fx::CellsOf("甲", kText));
  EXPECT_EQ(Line(1), fx::CellsOf("乙", kSelected));
  EXPECT_EQ(Line(2), fx::CellsOf("丙", kText));
  EXPECT_FALSE(gMessage.IsPausing());
  EXPECT_NE(Pixel(361, 491), mw::kMarkColourBase + gFrameCount % 12);

  // Down twice: the third option; a third Down stays there.
  Press(clKeyInput::kDown);
  Press(clKeyInput::kDown);
  h_->RunFrames(1);
  EXPECT_EQ(gMessage.GetSelect(), 2);
  EXPECT_EQ(Line(1), fx::CellsOf("乙", kText));
  EXPECT_EQ(Line(2), fx::CellsOf("丙", kSelected));
  Press(clKeyInput::kDown);
  EXPECT_EQ(gMessage.GetSelect(), 2);
  Press(clKeyInput::kUp);
  Press(clKeyInput::kUp);
  Press(clKeyInput::kUp);
  EXPECT_EQ(gMessage.GetSelect(), 0);
  Press(clKeyInput::kRight);
  Press(clKeyInput::kRight);
  EXPECT_EQ(gMessage.GetSelect(), 2);

  // Enter chooses; the reveal goes on after "SELEND" and the list scrolls.
  Press(13);
  EXPECT_EQ(gMessage.GetState(), clMessage::kText);
  ASSERT_TRUE(RunUntil([] { return gMessage.IsPausing(); }));
  h_->RunFrames(1);
  EXPECT_EQ(Line(0), fx::CellsOf("乙", kText));
  EXPECT_EQ(Line(1), fx::CellsOf("丙", kText));
  EXPECT_EQ(Line(2), fx::CellsOf("好", kText));
  // Moves after the choice leave the answer.
  h_->MouseMove(300, 366);
  EXPECT_EQ(gMessage.GetSelect(), 2);

  // A click ends the last pause: the window hands back and frees the portrait.
  journal_.clear();
  h_->LButtonDown(300, 400);
  h_->RunFrames(1);
  EXPECT_TRUE(gMessage.IsFinished());
  EXPECT_EQ(gEngine.GetProcess(), &town_);
  EXPECT_EQ(gCity.IsRunning(), 1);
  EXPECT_FALSE(gMessage.HasFace());
  EXPECT_EQ(gMessage.GetSelect(), 2);
  EXPECT_TRUE(journal_.empty());
  h_->RunFrames(1);
  EXPECT_EQ(journal_, (std::vector<std::string>{"town.Update", "town.EnterDrawList", "town.PostUpdate"}));
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(MessageWindowTest, SelectZeroHighlightsTheFirstOption) {
  LoadTexts({"SELECT 0 甲 CR 乙 SELEND"});
  gMessage.Show(0, &town_);
  ASSERT_TRUE(RunUntil([] { return gMessage.GetState() == clMessage::kChoosing; }));
  h_->RunFrames(1);
  EXPECT_EQ(Line(0), fx::CellsOf("甲", kSelected));
  EXPECT_EQ(Line(1), fx::CellsOf("乙", kText));
}

TEST_F(MessageWindowTest, MouseRowsPickOptionsOnlyWhileChoosing) {
  LoadTexts({"SELECT 1 甲 CR 乙 CR 丙 SELEND"});
  // Before the list is there a move changes nothing.
  gMessage.Show(0, &town_);
  h_->MouseMove(300, 366);
  EXPECT_EQ(gMessage.GetSelect(), 0);
  ASSERT_TRUE(RunUntil([] { return gMessage.GetState() == clMessage::kChoosing; }));
  EXPECT_EQ(gMessage.GetSelect(), 1);
  // The list's top line is at the origin (414): option = (y + 48 - 414) / 25,
  // truncated toward zero, taken only inside the list.
  const struct {
    int y;
    int option;
  } moves[] = {{366, 0}, {416, 2}, {441, 2}, {391, 1}, {390, 0}, {350, 0}, {340, 0}, {415, 1}, {340, 1}, {416, 2}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.y);
    h_->MouseMove(300, m.y);
    EXPECT_EQ(gMessage.GetSelect(), m.option);
  }
  h_->RunFrames(1);
  EXPECT_EQ(Line(2), fx::CellsOf("丙", kSelected));
  h_->LButtonDown(300, 400);
  h_->RunFrames(1);
  EXPECT_TRUE(gMessage.IsFinished());
  h_->MouseMove(300, 366);
  EXPECT_EQ(gMessage.GetSelect(), 2);
}

TEST_F(MessageWindowTest, AColourWithoutItsNumberBeforeALineBreakLeavesTheListOnItsLine) {
  // FCOLOR takes the word "CR" as its number, so no line breaks before
  // SELECT: the list starts on the origin's line (414), x on it and y below.
  LoadTexts({"FCOLOR CR SELECT 0 x CR y SELEND"});
  gMessage.Show(0, &town_);
  ASSERT_TRUE(RunUntil([] { return gMessage.GetState() == clMessage::kChoosing; }));
  h_->RunFrames(1);
  EXPECT_EQ(Line(0), fx::CellsOf("x", kSelected));
  EXPECT_EQ(Line(1), fx::CellsOf("y", kText));
  EXPECT_EQ(gMessage.GetSelect(), 0);
  // (400 + 48 - 414) / 25 = 1: the row of y.
  h_->MouseMove(100, 400);
  EXPECT_EQ(gMessage.GetSelect(), 1);
  h_->RunFrames(1);
  EXPECT_EQ(Line(1), fx::CellsOf("y", kSelected));
  h_->MouseMove(100, 390);  // (390 + 48 - 414) / 25 = 0
  EXPECT_EQ(gMessage.GetSelect(), 0);
}

TEST_F(MessageWindowTest, AListTallerThanTheWindowKeepsItsRows) {
  LoadTexts({"問 CR SELECT 3 a CR b CR c CR d SELEND"});
  gMessage.Show(0, &town_);
  ASSERT_TRUE(RunUntil([] { return gMessage.GetState() == clMessage::kChoosing; }));
  h_->RunFrames(1);
  // Options a scrolled off with the question: b, c, d are options 1-3.
  EXPECT_EQ(Line(0), fx::CellsOf("b", kText));
  EXPECT_EQ(Line(1), fx::CellsOf("c", kText));
  EXPECT_EQ(Line(2), fx::CellsOf("d", kSelected));
  // The list's top lies a line above the origin (389): y 366-390 is option 1.
  h_->MouseMove(300, 370);
  EXPECT_EQ(gMessage.GetSelect(), 1);
  h_->RunFrames(1);
  EXPECT_EQ(Line(0), fx::CellsOf("b", kSelected));
  EXPECT_EQ(Line(2), fx::CellsOf("d", kText));
  // A highlight beyond the list is brought back into it.
  LoadTexts({"SELECT 7 甲 CR 乙 SELEND"});
  gMessage.Show(0, &town_);
  ASSERT_TRUE(RunUntil([] { return gMessage.GetState() == clMessage::kChoosing; }));
  EXPECT_EQ(gMessage.GetSelect(), 1);
  Press(clKeyInput::kDown);
  EXPECT_EQ(gMessage.GetSelect(), 1);
}

TEST_F(MessageWindowTest, EscapeHeldFastForwards) {
  LoadTexts({"一二三 CR 四五六 CR 七八九 CW"});
  gMessage.Show(0, &town_);
  h_->KeyDown(clKeyInput::kEscape);
  h_->RunFrames(1);
  EXPECT_EQ(GlyphCount(), 3);
  h_->RunFrames(1);
  EXPECT_EQ(GlyphCount(), 6);
  EXPECT_TRUE(gMessage.IsFastForward());
  h_->KeyUp(clKeyInput::kEscape);
  EXPECT_FALSE(gMessage.IsFastForward());
  h_->RunFrames(1);
  EXPECT_EQ(GlyphCount(), 7);
  h_->RunFrames(1);
  EXPECT_EQ(GlyphCount(), 8);
  // Delete acts as Escape.
  h_->KeyDown(clKeyInput::kDelete);
  EXPECT_TRUE(gMessage.IsFastForward());
  h_->KeyUp(clKeyInput::kDelete);
  EXPECT_FALSE(gMessage.IsFastForward());
  // Space acts as a click: the pause ends.
  ASSERT_TRUE(RunUntil([] { return gMessage.IsPausing(); }));
  Press(clKeyInput::kSpace);
  EXPECT_FALSE(gMessage.IsPausing());
}

// ---- Hand-over

TEST_F(MessageWindowTest, BadNumberLeavesTheCallerCurrent) {
  LoadTexts({"一"});
  gCity.SetRunning(1);  // a refused message leaves the town's script running
  gMessage.Show(1, &town_);
  gMessage.Show(-1, &town_);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"不正確的訊息編號:1(Max 1)", "不正確的訊息編號:-1(Max 1)"}));
  EXPECT_EQ(gEngine.GetProcess(), &town_);
  EXPECT_EQ(gCity.IsRunning(), 1);
  EXPECT_TRUE(gMessage.IsFinished());
  EXPECT_EQ(gMessage.GetCovered(), nullptr);
}

TEST_F(MessageWindowTest, MissingFaceIsNamedInTheLog) {
  EXPECT_FALSE(gMessage.LoadFace(5, 0));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"找不到大頭照圖檔: Face\\Face005.sf2"}));
  EXPECT_FALSE(gMessage.HasFace());
  EXPECT_TRUE(gMessage.LoadFace(0, 0));
  EXPECT_TRUE(gMessage.HasFace());
}

TEST_F(MessageWindowTest, FirstShowWithoutAScreenDoesNothing) {
  LoadTexts({"一 CW"});
  gCity.SetRunning(1);  // a refused message leaves the town's script running
  gMessage.Show(0, nullptr);
  EXPECT_EQ(gEngine.GetProcess(), &town_);
  EXPECT_TRUE(gMessage.IsFinished());
  EXPECT_EQ(gMessage.GetShownCount(), 0);
  EXPECT_EQ(gCity.IsRunning(), 1);
  // Once a screen is stored, a later Show without one covers that screen.
  gMessage.Show(0, &town_);
  h_->RunFrames(2);  // the glyph, then the pause
  h_->LButtonDown(0, 0);
  ASSERT_EQ(RunUntilFinished(), 1);
  gMessage.Show(0, nullptr);
  EXPECT_EQ(gEngine.GetProcess(), &gMessage);
  EXPECT_EQ(gMessage.GetCovered(), &town_);
}

TEST_F(MessageWindowTest, CoveredScreenRunsInEveryUnfinishedFrame) {
  LoadTexts({"一二 CW"});
  std::vector<std::string> flags;
  town_.onUpdate = [&] {
    flags.push_back(std::string(gScene.IsInputLocked() ? "locked" : "free") + (gSceEve.IsWaiting() ? "+wait" : ""));
  };
  town_.onPostUpdate = [] {
    gScene.Reset();
    gSceEve.ClearWait();
  };
  town_.onEnterDrawList = [this] { gEngine.AddDraw(&town_, 5); };
  gMessage.Show(0, &town_);
  const std::vector<std::string> covered = {"town.Update", "town.EnterDrawList", "town.Draw", "town.PostUpdate"};
  for (int f = 1; f <= 3; ++f) {
    SCOPED_TRACE(f);
    journal_.clear();
    h_->RunFrames(1);
    EXPECT_EQ(journal_, covered);
    EXPECT_EQ(gCity.IsRunning(), 0);
    const auto list = h_->DrawList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].object, &town_);
    EXPECT_EQ(list[1].object, &gMessage);
    EXPECT_EQ(list[1].depth, clMessage::kDepth);
  }
  EXPECT_EQ(flags, (std::vector<std::string>(3, "locked+wait")));
  // The finishing frame: no call reaches the covered screen; it is current again.
  h_->LButtonDown(0, 0);
  journal_.clear();
  h_->RunFrames(1);
  EXPECT_TRUE(gMessage.IsFinished());
  EXPECT_TRUE(journal_.empty());
  EXPECT_TRUE(h_->DrawList().empty());
  EXPECT_EQ(gEngine.GetProcess(), &town_);
  EXPECT_EQ(gCity.IsRunning(), 1);
}

TEST_F(MessageWindowTest, EmptyMessageGivesTheCoveredScreenNoUpdate) {
  LoadTexts({""});
  gMessage.Show(0, &town_);
  journal_.clear();
  h_->RunFrames(1);
  EXPECT_TRUE(gMessage.IsFinished());
  EXPECT_TRUE(journal_.empty());
  EXPECT_EQ(gEngine.GetProcess(), &town_);
}

TEST_F(MessageWindowTest, ASecondShowFromAnotherScreenKeepsTheFirst) {
  LoadTexts({"一 CW", "二 CW"});
  std::vector<std::string> other;
  qt::RecordingProcess events("events", &other);
  gMessage.Show(0, &town_);
  h_->RunFrames(2);
  gEngine.SetProcess(&events);
  gMessage.Show(1, &events);
  EXPECT_EQ(gMessage.GetCovered(), &town_);
  h_->RunFrames(2);
  EXPECT_TRUE(other.empty());
  // (The first message's pause still waits: a new message does not end it.)
  for (int f = 0; f < 20 && !gMessage.IsFinished(); ++f) {
    if (gMessage.IsPausing()) h_->LButtonDown(0, 0);
    h_->RunFrames(1);
  }
  EXPECT_TRUE(gMessage.IsFinished());
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(gEngine.GetProcess(), &town_);
}

TEST_F(MessageWindowTest, OnlyTheRawKeyReachesTheCoveredScreen) {
  LoadTexts({"一 CW"});
  gMessage.Show(0, &town_);
  journal_.clear();
  h_->KeyDown(clKeyInput::kUp);
  h_->KeyUp(clKeyInput::kUp);
  h_->KeyDown(clKeyInput::kEnd);
  h_->KeyUp(clKeyInput::kEnd);
  h_->LButtonDown(10, 20);
  h_->LButtonUp(10, 20);
  h_->RButtonDown(10, 20);
  h_->RButtonUp(10, 20);
  h_->MouseMove(30, 40);
  EXPECT_EQ(journal_, (std::vector<std::string>{"town.OnKeyDown(38)", "town.OnKeyDown(35)"}));
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 0);  // the window took the ring keys
}

// ---- Drawing

TEST_F(MessageWindowTest, GlyphsAdvanceAndLinesStepFromTheOrigin) {
  LoadTexts({"DELAY 0 a一b CR 二_c CW"});
  gMessage.Show(0, &town_);
  h_->RunFrames(3);
  const uint16_t* px = Pixels();
  EXPECT_EQ(fx::ReadGlyphIdentity(px, Pitch(), 100, 414, kText), 'a');
  EXPECT_EQ(fx::ReadGlyphIdentity(px, Pitch(), 114, 414, kText), fx::Big5FontGlyph(0xA4, 0x40));
  EXPECT_EQ(fx::ReadGlyphIdentity(px, Pitch(), 138, 414, kText), 'b');
  EXPECT_EQ(fx::ReadGlyphIdentity(px, Pitch(), 100, 439, kText), fx::Big5FontGlyph(0xA4, 0x47));
  EXPECT_EQ(fx::ReadGlyphIdentity(px, Pitch(), 138, 439, kText), 'c');
  // "_" leaves the window's background.
  for (int x = 124; x < 138; ++x) EXPECT_EQ(Pixel(x, 439), mw::kWindowColour) << x;
  EXPECT_EQ(Line(1), fx::CellsOf("二_c", kText));
}

TEST_F(MessageWindowTest, FColorChangesWithinALineAndCrResetsIt) {
  LoadTexts({"DELAY 0 a FCOLOR 992 b FCOLOR -1 c FCOLOR 31744 d CR e CW"});
  gMessage.Show(0, &town_);
  h_->RunFrames(3);
  EXPECT_EQ(Line(0), (std::vector<fx::ReadCell>{{'a', kText}, {'b', 992}, {'c', kText}, {'d', 31744}}));
  EXPECT_EQ(Line(1), fx::CellsOf("e", kText));
}

TEST_F(MessageWindowTest, DisplayStylesSwitchOutlineAndSmoothing) {
  LoadTexts({"DELAY 0 DISPLAY OUTLINE a DISPLAY FUZZY b DISPLAY OFFSET c OUTLINE d CW"});
  gMessage.Show(0, &town_);
  h_->RunFrames(3);
  ASSERT_EQ(Glyphs(0), fx::GlyphsOf("abcd"));
  EXPECT_EQ(Pixel(99, 414), 1);  // a: outline left of its first ink
  // b: smoothed, no outline: the pixel left of the ink is softened.
  EXPECT_NE(Pixel(113, 414), 1);
  EXPECT_NE(Pixel(113, 414), mw::kWindowColour);
  // c: a plain shadow at the offset (1, 0).
  EXPECT_EQ(Pixel(127, 414), mw::kWindowColour);
  EXPECT_EQ(Pixel(129, 414), 1);
  // d: a lone "OUTLINE" switched the outline on and was not drawn.
  EXPECT_EQ(Pixel(141, 414), 1);
}

TEST_F(MessageWindowTest, FontSettingsAreRestoredButTheShadowOffset) {
  LoadTexts({"DELAY 0 DISPLAY OFFSET OFFSET 0 2 a CW"});
  gMessage.Show(0, &town_);
  h_->RunFrames(3);
  ASSERT_EQ(Glyphs(0), fx::GlyphsOf("a"));
  EXPECT_EQ(Pixel(100, 416), 1);                   // the shadow two rows down
  EXPECT_EQ(Pixel(101, 414), mw::kWindowColour);  // none to the right
  gFontSettings.textColour = 0x1234;
  gFontSettings.backColour = 0x0101;
  gFontSettings.shadowColour = 0x0202;
  gFontSettings.outline = 1;
  gFontSettings.smoothing = 1;
  gFontSettings.shadowX = 5;
  gFontSettings.shadowY = 5;
  gMessage.Draw();
  EXPECT_EQ(gFontSettings.textColour, 0x1234);
  EXPECT_EQ(gFontSettings.backColour, 0x0101);
  EXPECT_EQ(gFontSettings.shadowColour, 0x0202);
  EXPECT_EQ(gFontSettings.outline, 1);
  EXPECT_EQ(gFontSettings.smoothing, 1);
  EXPECT_EQ(gFontSettings.shadowX, 0);
  EXPECT_EQ(gFontSettings.shadowY, 2);
}

TEST_F(MessageWindowTest, ContinuePastThreeLinesScrolls) {
  LoadTexts({"一 CR 二 CW", "CONTINUE CR 三 CR 四 CW"});
  gMessage.Show(0, &town_);
  ASSERT_TRUE(RunUntil([] { return gMessage.IsPausing(); }));
  h_->LButtonDown(0, 0);
  ASSERT_GT(RunUntilFinished(), 0);
  gMessage.Show(1, &town_);
  ASSERT_TRUE(RunUntil([] { return gMessage.IsPausing(); }));
  h_->RunFrames(1);
  EXPECT_EQ(gMessage.GetFirstVisible(), 2);  // just after the first "CR"
  EXPECT_EQ(Glyphs(0), fx::GlyphsOf("二"));
  EXPECT_EQ(Glyphs(1), fx::GlyphsOf("三"));
  EXPECT_EQ(Glyphs(2), fx::GlyphsOf("四"));
}

// ---- The sample game's texts

TEST_F(MessageWindowTest, SampleTextsRevealWholeInsideTheWindow) {
  const std::string names = "卡爾 艾希莉 格雷 米亞 哥布林 骷髏兵 暗黑騎士 卡爾 艾希莉 哥布林巫師 哥布林首領";
  gNameData.LoadNames(ByteSpan(reinterpret_cast<const uint8_t*>(names.data()), names.size()));
  *gScene.GetVerPtr(17) = 12;
  *gScene.GetVerPtr(20) = 30;
  *gScene.GetVerPtr(21) = -40;
  for (const auto* texts : {&fx::SampleCity07Texts(), &fx::SampleMap01Texts()}) {
    LoadTexts(*texts);
    ClearLog();
    for (int32_t n = 0; n < gMessage.GetMessageCount(); ++n) {
      SCOPED_TRACE(n);
      gMessage.Show(n, &town_);
      h_->RButtonDown(0, 0);
      bool finished = false;
      for (int f = 0; f < 50 && !finished; ++f) {
        if (gMessage.GetState() == clMessage::kChoosing) Press(13);
        h_->RunFrames(1);
        finished = gMessage.IsFinished();
        // What the window shows now (a finished window is drawn as a town keeps it).
        gMessage.Draw();
        fx::WindowMetrics wide;
        wide.right = 736;
        for (int k = 0; k < 3; ++k) {
          int right = 100;
          for (const fx::ReadCell& c : Line(k, wide)) right += c.glyph >= 256 ? 24 : 14;
          EXPECT_LE(right, 72 + 592 - 8) << "line " << k;
        }
      }
      h_->RButtonUp(0, 0);
      EXPECT_TRUE(finished);
      EXPECT_EQ(gMessage.GetCurrentToken(), gMessage.GetShownCount());
    }
    EXPECT_TRUE(LogLines().empty());
  }
}

}  // namespace
