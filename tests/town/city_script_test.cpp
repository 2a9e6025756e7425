// The town interpreter: assembled scripts, the effects of one frame and the
// exact log lines.
#include <gtest/gtest.h>

#include <functional>

#include "battle/scene.h"
#include "data/flagmap.h"
#include "engine/keyinput.h"
#include "engine/log_count.h"
#include "town/city_option.h"
#include "town/entry_points.h"
#include "town_test_support.h"

namespace {

// Runs short assembled scripts through gCity and checks what a given number of frames did to
// flags, money, the current process and the log. The usual order is Load, which makes the town
// current, then RunFrames, which executes lines until one stops or yields, then the checks. Flags,
// money, town and engine are shared globals, so tests that walk a list of cases call Restart
// before each one. After a menu or message window hands back to gCity, another frame is needed
// before the following line executes.
bool Flag(const char* name) { return gFlagMap.GetFlag(name); }

struct ScriptCase {
  const char* name;
  const char* script;
  int frames;                      // frames run after the load
  std::vector<std::string> log;    // the whole log, oldest first
  // Separates a stop from a release: an empty scene 0 ends the run with the script kept, while
  // running past the last line drops it.
  bool scriptKept;                 // the town still holds its script
  std::function<void()> check;     // further effects
};

class CityScript : public tt::TownTest {};

TEST_F(CityScript, Table) {
  // Money is 0 after Restart, so "if money > 0" is a ready false branch. A closing save stops the
  // frame before the end of the scene is reached; running past that end is an error. In the loop
  // with money >= 30 the first frame adds 10 three times and stops at save; the second resumes
  // behind it, jumps back and reaches 40.
  const std::vector<ScriptCase> cases = {
      {"if, else and end: money 300 is not >= 500",
       "scene 0\n money 300\n if money >= 500\n setflag 雲霧 1\n else\n setflag 戰鬥中 1\n endif\n save\n",
       1, {}, true, [] { EXPECT_FALSE(Flag("雲霧")); EXPECT_TRUE(Flag("戰鬥中")); }},
      {"if flag set runs the then-part only",
       "scene 0\n if flag 開始 1\n setflag 雲霧 1\n else\n setflag 戰鬥中 1\n endif\n save\n",
       1, {}, true, [] { EXPECT_TRUE(Flag("雲霧")); EXPECT_FALSE(Flag("戰鬥中")); }},
      {"if flag with value 0 is true on a clear flag",
       "scene 0\n if flag 雲霧 0\n setflag 戰鬥中 1\n endif\n save\n",
       1, {}, true, [] { EXPECT_TRUE(Flag("戰鬥中")); }},
      {"an undefined flag in a test reads clear after its message",
       "scene 0\n if flag 無此旗 0\n setflag 雲霧 1\n endif\n save\n",
       1, {"試圖讀取沒定義的BITMAP: 無此旗"}, true, [] { EXPECT_TRUE(Flag("雲霧")); }},
      {"an undefined flag name set logs and the script goes on",
       "scene 0\n setflag 無此旗 1\n setflag 雲霧 1\n save\n",
       1, {"城鎮:0-1:旗標名稱不存在:無此旗"}, true, [] { EXPECT_TRUE(Flag("雲霧")); }},
      {"a name of 17 bytes is cut to 16",
       "scene 0\n setflag ABCDEFGHIJKLMNOPQ 1\n save\n",
       1, {"城鎮:0-1:旗標名稱不存在:ABCDEFGHIJKLMNOP"}, true, nullptr},
      {"a stray option content that runs releases the town",
       "scene 0\n nop\n choice 甲 無\n save\n",
       1, {"城鎮資料:0-1,沒有命令'選項'的'選項內容'"}, false, nullptr},
      {"a stray option content inside a false if is skipped",
       "scene 0\n if money > 0\n choice 甲 無\n endif\n setflag 雲霧 1\n save\n",
       1, {}, true, [] { EXPECT_TRUE(Flag("雲霧")); }},
      {"goto the line count is an error",
       "scene 0\n nop\n goto 2\n",
       1, {"城鎮資料:0-1,轉移(GOTO)錯誤"}, false, nullptr},
      {"goto 0 restarts the scene within the frame",
       "scene 0\nstart:\n money 10\n if money >= 30\n save\n endif\n goto start\n",
       1, {}, true, [] { EXPECT_EQ(gScene.GetMoney(), 30); }},
      {"the restarted scene runs on the next frame",
       "scene 0\nstart:\n money 10\n if money >= 30\n save\n endif\n goto start\n",
       2, {}, true, [] { EXPECT_EQ(gScene.GetMoney(), 40); }},
      {"a skipped buy shop ends the frame",
       "scene 0\n if money > 0\n buy 0 1\n endif\n setflag 雲霧 1\n save\n",
       1, {}, true, [] { EXPECT_FALSE(Flag("雲霧")); }},
      {"after a skipped buy shop the next frame goes on",
       "scene 0\n if money > 0\n buy 0 1\n endif\n setflag 雲霧 1\n save\n",
       2, {}, true, [] { EXPECT_TRUE(Flag("雲霧")); }},
      {"a skipped sell shop ends the frame too",
       "scene 0\n if money > 0\n sell\n endif\n setflag 雲霧 1\n save\n",
       1, {}, true, [] { EXPECT_FALSE(Flag("雲霧")); }},
      {"a skipped message line does not end the frame",
       "scene 0\n if money > 0\n say 0\n endif\n setflag 雲霧 1\n save\n",
       1, {}, true, [] { EXPECT_TRUE(Flag("雲霧")); }},
      {"opcode 39 is undefined",
       "scene 0\n nop\n raw 27 00 00 00\n",
       1, {"城鎮資料:0-1,未定義的命令"}, false, nullptr},
      {"running past the scene's end",
       "scene 0\n setflag 雲霧 1\n",
       1, {"錯誤的執行行號0-2"}, false, [] { EXPECT_TRUE(Flag("雲霧")); }},
      {"an empty scene 0 stops the script",
       "scene 0\n",
       1, {"嘗試進入空的場景:0"}, true, [] { EXPECT_EQ(gCity.IsRunning(), 0); }},
      {"a line cut short counts as missing",
       "scene 0\n nop\n raw 12 00 00 00 05 00\n",
       1, {"錯誤的執行行號0-2"}, false, nullptr},
      {"a movie name running into the file's end counts as missing",
       "scene 0\n nop\n raw 25 00 00 00 41 42\n",
       1, {"錯誤的執行行號0-2"}, false, nullptr},
      {"a record shorter than its opcode counts as missing",
       "scene 0\n raw 06\n",
       1, {"錯誤的執行行號0-1"}, false, nullptr},
      {"a scene change runs the new scene in the same frame",
       "scene 0\n if money > 0\n enter 1\n endif\n enter 1\nscene 1\n setflag 雲霧 1\n save\n",
       1, {}, true, [] { EXPECT_TRUE(Flag("雲霧")); EXPECT_EQ(gCity.GetScene(), 1); }},
      {"scene numbers outside 0-15, missing and empty scenes change nothing",
       "scene 0\n enter 16\n enter -1\n enter 3\n enter 1\n setflag 雲霧 1\n save\nscene 2\n save\n",
       1, {"場景編號超出範圍:16(0-15)", "場景編號超出範圍:-1(0-15)", "不正確的場景描述檔格式: City\\City01.dat",
           "嘗試進入空的場景:1"},
       true, [] { EXPECT_TRUE(Flag("雲霧")); EXPECT_EQ(gCity.GetScene(), 0); }},
      {"the option count outside 1-16 shows the counter unchanged",
       "scene 0\n nop\n option 17\n",
       1, {"城鎮資料:0-2:選項數目錯誤(1-16)"}, false, nullptr},
      {"an option command without its contents",
       "scene 0\n option 2\n choice 甲 無\n nop\n",
       1, {"城鎮資料:0-3:沒有預期的'選項內容'命令"}, false, nullptr},
      {"every option hidden",
       "scene 0\n option 2\n choice 甲 戰鬥中\n choice 乙 雲霧\n",
       1, {"城鎮資料:0-3:選項全部不成立"}, false, nullptr},
      {"an option command whose contents run past the end",
       "scene 0\n option 3\n choice 甲 無\n",
       1, {"錯誤的執行行號0-3"}, false, nullptr},
      {"quit sets the quit request and the script goes on",
       "scene 0\n quit\n setflag 雲霧 1\n save\n",
       1, {}, true, [] { EXPECT_TRUE(Flag("雲霧")); }},
      {"money is clamped at 0",
       "scene 0\n money 50\n money -80\n save\n",
       1, {}, true, [] { EXPECT_EQ(gScene.GetMoney(), 0); }},
      {"keep message is cleared by a scene change",
       "scene 0\n keep 1\n enter 1\nscene 1\n save\n",
       1, {}, true, [] { EXPECT_EQ(gCity.GetKeepMessage(), 0); }},
      {"keep message set",
       "scene 0\n keep 7\n save\n",
       1, {}, true, [] { EXPECT_EQ(gCity.GetKeepMessage(), 1); }},
      {"resume without a suspended battle keeps the town",
       "scene 0\n resume\n setflag 雲霧 1\n save\n",
       2, {}, true, [] { EXPECT_TRUE(Flag("雲霧")); }},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Load(c.script);
    EXPECT_EQ(gEngine.GetProcess(), &gCity);
    h_->RunFrames(c.frames);
    EXPECT_EQ(LogLines(), c.log);
    EXPECT_EQ(gCity.HasScript(), c.scriptKept);
    // Cases with nullptr have nothing more to check; calling an empty std::function would throw.
    if (c.check) c.check();
    // The std::string makes this a comparison of characters, not of addresses. The text must stay
    // equal to the case's name in the table, or the quit request is no longer checked.
    if (c.name == std::string("quit sets the quit request and the script goes on")) {
      EXPECT_EQ(gEngine.GetQuitRequest(), 1);
    }
  }
}

// Comparisons, signed, with the script's value on the right; operators
// beyond 5 are false.
TEST_F(CityScript, Comparisons) {
  // The value in the game stands on the left: op 2 holds for 500 against 499 but not against 500,
  // and op 4 holds for 500 against 501.
  struct Cmp {
    int op;
    int value;
    bool expected;  // money 500, variable 3 = -7
  };
  const std::vector<Cmp> money = {{0, 500, true}, {0, 499, false}, {1, 499, true}, {2, 499, true}, {2, 500, false},
                                  {3, 500, true}, {4, 501, true},  {4, 500, false}, {5, 500, true}, {6, 500, false},
                                  {-1, 500, false}};
  for (const Cmp& c : money) {
    SCOPED_TRACE(testing::Message() << "money op " << c.op << " value " << c.value);
    Restart();
    // Set after Restart and before Load. The script must see both values, so loading a town has to
    // leave money and variables alone.
    gScene.SetMoney(500);
    *gScene.GetVerPtr(3) = -7;
    // Variable 3 is 507 below the money, so its operand is lowered by 507 too: 499 becomes -8, and
    // -7 compares with -8 as 500 does with 499. One expected result then fits both tests, the
    // second with negative numbers.
    Load("scene 0\n if money " + std::to_string(c.op) + " " + std::to_string(c.value) +
         "\n setflag 雲霧 1\n endif\n if var 3 " + std::to_string(c.op) + " " + std::to_string(c.value - 507) +
         "\n setflag 戰鬥中 1\n endif\n save\n");
    h_->RunFrames(1);
    EXPECT_EQ(Flag("雲霧"), c.expected);
    EXPECT_EQ(Flag("戰鬥中"), c.expected);
    EXPECT_TRUE(LogLines().empty());
  }
}

// A scene that loops without a stop yields after 10000 lines and goes on
// in the next frame.
TEST_F(CityScript, EndlessLoopYieldsEveryFrame) {
  Load("scene 0\nloop:\n money 1\n goto loop\n");
  h_->RunFrames(1);
  // The loop is two lines, money and goto, so 10000 lines are 5000 rounds.
  EXPECT_EQ(gScene.GetMoney(), 5000);
  h_->RunFrames(1);
  EXPECT_EQ(gScene.GetMoney(), 10000);
  EXPECT_EQ(gCity.IsRunning(), 1);
  EXPECT_TRUE(LogLines().empty());
}

// Background and music lines look their files up on the disk: the sixteenth
// of them in a frame ends the frame, and the script goes on with the next
// line in the next frame. Other lines do not count toward the sixteen.
TEST_F(CityScript, FileLinesYieldAfterSixteen) {
  std::string fifteen, sixteen;
  for (int i = 0; i < 15; ++i) fifteen += " bg nothing\n";
  // The last of the sixteen is a music line, so the limit is reached only if both kinds share one
  // count. It logs nothing, which is why these cases expect 15 log lines.
  sixteen = fifteen + " music 0\n";
  struct FileCase {
    const char* name;
    std::string script;
    int frames;
    int money;      // money 1 counts the lines that ran after the yields
    uint64_t logs;  // log lines pushed (one per missing background)
  };
  // In the mixed loop a round has two file lines and two money lines; sixteen file lines are 8
  // rounds, giving money 16 and 8 logs from the backgrounds alone. Three frames of the music loop
  // give 3 * 16 = 48.
  const std::vector<FileCase> cases = {
      {"a missing background in a loop: 16 a frame", "scene 0\nloop:\n money 1\n bg nothing\n goto loop\n", 1, 16,
       16},
      {"the loop goes on in the next frame", "scene 0\nloop:\n money 1\n bg nothing\n goto loop\n", 2, 32, 32},
      {"music lines count too", "scene 0\nloop:\n money 1\n music 0\n goto loop\n", 3, 48, 0},
      {"both kinds count together", "scene 0\nloop:\n money 1\n bg nothing\n money 1\n music 0\n goto loop\n", 1,
       16, 8},
      {"fifteen file lines do not end the frame", "scene 0\n" + fifteen + " money 1\n save\n", 1, 1, 15},
      {"the sixteenth ends it before the next line", "scene 0\n" + sixteen + " money 1\n save\n", 1, 0, 15},
      {"the next frame runs the next line", "scene 0\n" + sixteen + " money 1\n save\n", 2, 1, 15},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Load(c.script);
    // Read after Load, so that the difference covers only the frames.
    const uint64_t pushed = GetLogPushCount();
    h_->RunFrames(c.frames);
    EXPECT_EQ(gScene.GetMoney(), c.money);
    EXPECT_EQ(GetLogPushCount() - pushed, c.logs);
    EXPECT_EQ(gCity.IsRunning(), 1);
    EXPECT_TRUE(gCity.HasScript());
  }
}

// Option cases: the menu's row becomes the option's number; a cancel matches
// only -1; a hidden middle option shifts the rows.
TEST_F(CityScript, OptionCases) {
  // Option 1 is tied to a clear flag and stays hidden, so rows 0 and 1 show options 0 and 2. Case
  // 1 would add 1 to the money, a total no pick expects, and case 2 clears 開始, which starts set. 無
  // and NONE both leave an option without a condition.
  const char* script =
      "scene 0\n option 3\n choice 甲 無\n choice 乙 戰鬥中\n choice 丙 NONE\n"
      " case -1\n setflag 雲霧 1\n endoption\n"
      " case 2\n setflag 開始 0\n endoption\n"
      " case 1\n money 1\n endoption\n"
      " case 0\n money 2\n endoption\n save\n";
  struct Pick {
    const char* name;
    std::vector<int32_t> keys;
    bool cancel;
    bool fog, start;
    int money;
  };
  // Right moves down as kDown does: from row 0, Down gives row 1 and Right wraps to row 0, hence
  // money 2 in the last pick.
  const std::vector<Pick> picks = {
      {"cancel", {}, true, true, true, 0},
      {"row 0 is option 0", {}, false, false, true, 2},
      {"row 1 is option 2 (option 1 hidden)", {clKeyInput::kDown}, false, false, false, 0},
      {"up from row 0 wraps to the last row", {clKeyInput::kUp}, false, false, false, 0},
      {"down twice wraps to row 0", {clKeyInput::kDown, clKeyInput::kRight}, false, false, true, 2},
  };
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.name);
    Restart();
    Load(script);
    h_->RunFrames(1);
    ASSERT_EQ(gEngine.GetProcess(), &gCityOption);
    EXPECT_EQ(gCity.IsRunning(), 0);
    // Counts the visible rows, not the 3 in the script, and the texts are indexed by row as well.
    EXPECT_EQ(gCity.GetOptionCount(), 2);
    EXPECT_STREQ(gCity.GetOptionText(0), "甲");
    EXPECT_STREQ(gCity.GetOptionText(1), "丙");
    for (int32_t k : p.keys) Press(k);
    if (p.cancel) {
      Press(clKeyInput::kEscape);
    } else {
      Press(13);
    }
    EXPECT_EQ(gEngine.GetProcess(), &gCity);
    EXPECT_EQ(gCity.IsRunning(), 1);
    h_->RunFrames(1);
    EXPECT_EQ(Flag("雲霧"), p.fog);
    EXPECT_EQ(Flag("開始"), p.start);
    EXPECT_EQ(gScene.GetMoney(), p.money);
    EXPECT_TRUE(LogLines().empty());
  }
}

TEST_F(CityScript, SixteenOptionsShowAll) {
  std::string script = "scene 0\n option 16\n";
  for (int k = 0; k < 16; ++k) script += " choice o" + std::to_string(k) + " 無\n";
  script += " case 15\n money 15\n endoption\n save\n";
  Load(script);
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gCityOption);
  EXPECT_EQ(gCity.GetOptionCount(), 16);
  EXPECT_STREQ(gCity.GetOptionText(15), "o15");
  // A row outside the list is moved to the nearest end without a log line: 99 reads row 15 and -3
  // reads row 0.
  EXPECT_STREQ(gCity.GetOptionText(99), "o15");
  EXPECT_STREQ(gCity.GetOptionText(-3), "o0");
  Press(clKeyInput::kUp);  // wraps to row 15
  Press(clKeyInput::kSpace);
  h_->RunFrames(1);
  EXPECT_EQ(gScene.GetMoney(), 15);
  EXPECT_TRUE(LogLines().empty());
}

// The answer cases read the highlighted row of the last message's list.
TEST_F(CityScript, AnswerCases) {
  // Both answer blocks read the same choice. Row 0 takes the first branch and skips the second
  // block, giving 1; row 1 takes elseanswer for 2 and then the second block for 10, giving 12.
  const char* script =
      "scene 0\n say 0\n answer 0\n money 1\n elseanswer\n money 2\n endanswer\n"
      " answer 1\n money 10\n endanswer\n save\n";
  for (int pick = 0; pick < 2; ++pick) {
    SCOPED_TRACE(pick);
    Restart();
    Load(script, {"走吧？ CR SELECT 0 甲 CR 乙 SELEND"});
    h_->RunFrames(1);
    ASSERT_EQ(gEngine.GetProcess(), &gMessage);
    // The list is not open as soon as the window is, so the keys must wait for this state.
    ASSERT_TRUE(RunUntil([] { return gMessage.GetState() == clMessage::kChoosing; }));
    if (pick == 1) Press(clKeyInput::kDown);
    Press(13);
    ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCity; }));
    EXPECT_EQ(gScene.GetMoney(), 0);  // the next line waits for the next frame
    h_->RunFrames(1);
    EXPECT_EQ(gScene.GetMoney(), pick == 0 ? 1 : 12);
    EXPECT_TRUE(LogLines().empty());
  }
}

// A message line stops the script; the line after it runs in the frame after
// the one in which the window hands back.
TEST_F(CityScript, MessageStopsAndResumesNextFrame) {
  Load("scene 0\n say 0 face 0 1\n setflag 雲霧 1\n save\n", {"好"});
  h_->RunFrames(1);
  EXPECT_EQ(gEngine.GetProcess(), &gMessage);
  EXPECT_EQ(gCity.IsRunning(), 0);
  // A missing portrait is logged but does not stop the message: the window is already current.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"找不到大頭照圖檔: Face\\Face000.sf2"});
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCity; }));
  EXPECT_EQ(gCity.IsRunning(), 1);
  EXPECT_FALSE(Flag("雲霧"));
  h_->RunFrames(1);
  EXPECT_TRUE(Flag("雲霧"));
}

// Lines whose screens are built elsewhere call their entry and stop; the
// next line runs in the next frame.
TEST_F(CityScript, EntryPointsStopTheLine) {
  // Static storage lets the lambdas below use the list without a capture. It outlives one run of
  // the test, so it is cleared first.
  static std::vector<std::string> calls;
  calls.clear();
  // The shop gets a list of at least 32 numbers; entries the script did not give are -1, as
  // goods[31] shows.
  gTownEntries.openBuyShop = [](const int16_t* goods) {
    calls.push_back("buy " + std::to_string(goods[0]) + " " + std::to_string(goods[1]) + " " + std::to_string(goods[31]));
  };
  gTownEntries.openSellShop = [] { calls.push_back("sell"); };
  gTownEntries.openSave = [] { calls.push_back("save"); };
  gTownEntries.openLoad = [](clProcess* from) { calls.push_back(from == &gCity ? "load town" : "load ?"); };
  gTownEntries.openItemTransfer = [] { calls.push_back("transfer"); };
  gTownEntries.openEquipment = [] { calls.push_back("equip"); };
  gTownEntries.openRoster = [] { calls.push_back("roster"); };
  gTownEntries.openEnding = [] { calls.push_back("ending"); };
  Load("scene 0\n buy 1 0\n sell\n save\n load\n transfer\n equip\n roster\n ending\n save\n");
  const std::vector<std::string> expected = {"buy 1 0 -1", "sell", "save", "load town", "transfer", "equip",
                                             "roster", "ending"};
  // No entry here changes the process, so the town gets every frame. After frame f the calls must
  // be the first f of the list: a line that failed to stop would show up one frame early.
  for (size_t f = 1; f <= expected.size(); ++f) {
    h_->RunFrames(1);
    EXPECT_EQ(calls, std::vector<std::string>(expected.begin(), expected.begin() + static_cast<long>(f)));
  }
  EXPECT_TRUE(LogLines().empty());
}

// Loading: the town's files, the message window's settings and the failures.
TEST_F(CityScript, LoadFailuresKeepTheCurrentScreen) {
  qt::RecordingProcess other("other", nullptr);
  gEngine.SetProcess(&other);
  gCity.LoadCity(2);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"找不到檔案: City\\City02.dat"});
  EXPECT_EQ(gEngine.GetProcess(), &other);
  ClearLog();
  // Only the script is added this time, so the load gets past it and fails at the text file. The
  // archive spells the name in capitals and is still found.
  fx::WriteFile(h_->DataDir() + "/City.dat",
                fx::BuildArchive({{"CITY02.DAT", fx::AssembleTown("scene 0\n save\n")}}));
  gCity.LoadCity(2);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"找不到檔案: City\\City02.txt"});
  EXPECT_EQ(gEngine.GetProcess(), &other);
  // The town number is already the new one although the load failed and the screen was kept.
  EXPECT_EQ(gCity.GetTownNumber(), 2);
  ClearLog();
  WriteTown(2, "scene 0\n save\n");
  gCity.LoadCity(2);
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  // No frame has run: loading itself starts the script and sets the message window to three lines.
  EXPECT_EQ(gCity.IsRunning(), 1);
  EXPECT_EQ(gMessage.GetMaxLines(), 3);
}

}  // namespace
