// The reveal of a message, frame by frame: one glyph or command per delay,
// pauses, fast-forward with the right button, "DELAY" and "CONTINUE"; the
// value commands and the command error lines.
#include <utility>

#include "battle/scene.h"
#include "data/itemdata.h"
#include "data/namedata.h"
#include "data/skilldata.h"
#include "fixtures/table_builders.h"
#include "message_window_support.h"

namespace {

enum class Act { LDown, RDown, RUp };
struct Action {
  int beforeFrame;
  Act act;
};
struct TimingCase {
  const char* what;
  std::string message;
  std::vector<Action> actions;
  std::vector<std::pair<int, int>> counts;  // (frame, glyphs on screen) whenever the count changes
  int pauseFrom;                            // first frame with a pause waiting (0: none)
  int finishFrame;
};

class RevealTest : public mw::WindowTest {
 protected:
  // Runs the shown message frame by frame and records what the case expects.
  void Play(const TimingCase& c, std::vector<std::pair<int, int>>& counts, int& pauseFrom, int& finish) {
    int last = GlyphCount();
    for (int f = 1; f <= 400; ++f) {
      for (const Action& a : c.actions) {
        if (a.beforeFrame != f) continue;
        if (a.act == Act::LDown) h_->LButtonDown(300, 400);
        if (a.act == Act::RDown) h_->RButtonDown(300, 400);
        if (a.act == Act::RUp) h_->RButtonUp(300, 400);
      }
      h_->RunFrames(1);
      if (gMessage.IsFinished()) {
        finish = f;
        return;
      }
      if (gMessage.IsPausing() && pauseFrom == 0) pauseFrom = f;
      const int n = GlyphCount();
      if (n != last) counts.push_back({f, n});
      last = n;
    }
  }
};

TEST_F(RevealTest, GlyphsAppearAtTheirFrames) {
  const std::vector<TimingCase> cases = {
      {"delay 2, four glyphs and a pause", "DELAY 2 一二三四 CW", {}, {{2, 1}, {4, 2}, {6, 3}, {8, 4}}, 10, 160},
      {"a click ends the pause", "DELAY 2 一二三四 CW", {{21, Act::LDown}}, {{2, 1}, {4, 2}, {6, 3}, {8, 4}}, 10, 21},
      {"fast-forward: a line per frame, no pause", "一二 CR 三四 CW 五 CW", {{1, Act::RDown}}, {{1, 2}}, 0, 2},
      {"releasing the button restores the pace", "一二 CR 三四五六 CW", {{1, Act::RDown}, {2, Act::RUp}, {10, Act::LDown}},
       {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}, 6, 10},
      {"delay 0: a line per frame, pauses kept", "DELAY 0 一二 CR 三四 CW", {}, {{2, 2}, {3, 4}}, 3, 152},
      {"delay 0: a click ends the pause", "DELAY 0 一二 CR 三四 CW", {{6, Act::LDown}}, {{2, 2}, {3, 4}}, 3, 6},
      {"an empty message", "", {}, {}, 0, 1},
      {"DELAY 3 from there on", "DELAY 3 一二 CW", {{11, Act::LDown}}, {{2, 1}, {5, 2}}, 8, 11},
      {"a lone lead byte ends its token", "DELAY 2 \xA4\x40\xA4 CW", {{12, Act::LDown}}, {{2, 1}}, 6, 12},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.what);
    LoadTexts({c.message});
    gEngine.SetProcess(&town_);
    ClearScreen();
    gMessage.Show(0, &town_);
    std::vector<std::pair<int, int>> counts;
    int pauseFrom = 0, finish = 0;
    Play(c, counts, pauseFrom, finish);
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(pauseFrom, c.pauseFrom);
    EXPECT_EQ(finish, c.finishFrame);
    EXPECT_EQ(gEngine.GetProcess(), &town_);  // handed back in the finishing frame
    EXPECT_TRUE(LogLines().empty());
    h_->RButtonUp(0, 0);
  }
}

TEST_F(RevealTest, ContinueKeepsTheDelayAndTheText) {
  LoadTexts({"DELAY 3 一二 CW", "CONTINUE 三四 CW"});
  gMessage.Show(0, &town_);
  std::vector<std::pair<int, int>> counts;
  int pauseFrom = 0, finish = 0;
  Play({"", "", {{11, Act::LDown}}, {}, 0, 0}, counts, pauseFrom, finish);
  ASSERT_EQ(finish, 11);
  gMessage.Show(1, &town_);
  EXPECT_EQ(gMessage.GetDelay(), 3);
  counts.clear();
  pauseFrom = finish = 0;
  Play({"", "", {{20, Act::LDown}}, {}, 0, 0}, counts, pauseFrom, finish);
  // The earlier text stays on screen and the reveal goes on after it.
  EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{3, 3}, {6, 4}}));
  EXPECT_EQ(pauseFrom, 9);
  EXPECT_EQ(finish, 20);
}

TEST_F(RevealTest, ValueCommandsRewriteTheirOperandOnce) {
  const std::string names = "甲 乙 丙 丁 戊 己";
  gNameData.LoadNames(ByteSpan(reinterpret_cast<const uint8_t*>(names.data()), names.size()));
  fx::ItemSpec sword, longSword;
  sword.name = "短劍";
  longSword.name = "長劍";
  ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile({fx::ItemRecord(sword), fx::ItemRecord(longSword)})));
  fx::SkillSpec fire;
  fire.name = "火球";
  ASSERT_TRUE(SkillData.LoadFrom(fx::TableFile({fx::SkillRecord(fire)})));
  *gScene.GetVerPtr(3) = 5;
  *gScene.GetVerPtr(4) = -12;
  *gScene.GetVerPtr(5) = -205;
  *gScene.GetVerPtr(6) = 1;
  *gScene.GetVerPtr(7) = 0;
  LoadTexts({"DELAY 0 NAME 3 _ NUMBER 3 _ FNUMBER 4 _ CNUMBER 5 CR ITEM 6 _ SKILL 7 _ NUMBER 4 CW"});
  gMessage.Show(0, &town_);
  h_->RunFrames(3);  // a line a frame, then the pause
  ASSERT_TRUE(gMessage.IsPausing());
  EXPECT_EQ(Line(0), fx::CellsOf("己_5_－１２_負二零五", mw::kText));
  EXPECT_EQ(Line(1), fx::CellsOf("長劍_火球_-12", mw::kText));
  // A later change of a variable leaves the text.
  *gScene.GetVerPtr(3) = 1;
  *gScene.GetVerPtr(4) = 7;
  h_->RunFrames(1);
  EXPECT_EQ(Glyphs(0), fx::GlyphsOf("己_5_－１２_負二零五"));
  EXPECT_EQ(Glyphs(1), fx::GlyphsOf("長劍_火球_-12"));
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(RevealTest, CommandsAsTheLastTokenDoNothing) {
  for (const char* word : {"NAME", "ITEM", "SKILL", "NUMBER", "FNUMBER", "CNUMBER", "FCOLOR", "BCOLOR", "SCOLOR"}) {
    SCOPED_TRACE(word);
    ClearLog();
    LoadTexts({std::string("一 CW ") + word});
    gMessage.Show(0, &town_);
    h_->RunFrames(3);  // the glyph, then the pause
    ASSERT_TRUE(gMessage.IsPausing());
    h_->LButtonDown(0, 0);
    EXPECT_EQ(RunUntilFinished(5), 1);
    EXPECT_EQ(gMessage.GetCurrentToken(), 3);
    EXPECT_EQ(gMessage.GetShownToken(2), word);
    EXPECT_TRUE(LogLines().empty());
  }
}

struct RevealErrorCase {
  const char* message;
  std::vector<std::string> log;   // oldest first
  std::vector<int> line0;         // what the first line reads once revealed
};

TEST_F(RevealTest, CommandErrorsAreLoggedAndTheMessageGoesOn) {
  const std::vector<RevealErrorCase> cases = {
      {"SELEND 一 CW", {"對話命令SELEND獨立存在"}, fx::GlyphsOf("一")},
      {"一 CW OFFSET 1", {"對話命令OFFSET之後參數不足"}, fx::GlyphsOf("一1")},
      {"一 CW DISPLAY", {"對話命令DISPLAY之後無參數"}, fx::GlyphsOf("一")},
      {"DISPLAY BOLD 一 CW", {"對話命令DISPLAY之後無效參數:BOLD"}, fx::GlyphsOf("一")},
      {"一 SELECT 0 a CR b CW", {"對話命令中遺漏選項命令'SELEND'"}, fx::GlyphsOf("一a")},
      {"DELAY q 一 CW", {"clMessage::GetNumber 嘗試讀取非數字: q"}, fx::GlyphsOf("一")},
      {"一 CW DELAY", {"clMessage::GetNumber 嘗試讀取超出資料長度的值"}, fx::GlyphsOf("一")},
      {"一 CW SELECT",
       {"clMessage::GetNumber 嘗試讀取超出資料長度的值", "對話命令中遺漏選項命令'SELEND'"},
       fx::GlyphsOf("一")},
  };
  for (const RevealErrorCase& c : cases) {
    SCOPED_TRACE(c.message);
    LoadTexts({c.message});
    ClearLog();
    gMessage.Show(0, &town_);
    h_->RButtonDown(0, 0);
    const int finish = RunUntilFinished(5);
    h_->RButtonUp(0, 0);
    EXPECT_GT(finish, 0);
    EXPECT_EQ(LogLines(), c.log);
    // What the window shows of the whole message (drawn as a town keeps it).
    ClearLog();
    gMessage.Draw();
    EXPECT_EQ(Glyphs(0), c.line0);
    EXPECT_TRUE(LogLines().empty());
  }
}

TEST_F(RevealTest, BadDisplayWordDrawsAsDefault) {
  LoadTexts({"DELAY 0 DISPLAY OUTLINE a DISPLAY BOLD b CW"});
  gMessage.Show(0, &town_);
  h_->RunFrames(3);
  ASSERT_TRUE(gMessage.IsPausing());
  ASSERT_EQ(Glyphs(0), fx::GlyphsOf("ab"));
  // "a" outlined (the pixel left of its first ink is outline), "b" in the
  // window's default: no outline, the shadow one pixel to the right.
  EXPECT_EQ(Pixel(99, 414), 1);
  EXPECT_EQ(Pixel(113, 414), mw::kWindowColour);
  EXPECT_EQ(Pixel(115, 414), 1);
}

}  // namespace
