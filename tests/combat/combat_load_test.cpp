// Reading description files: every failure line of the loader, the edges of
// each section, bank copies per target, and what a good load leaves behind.
#include <gtest/gtest.h>

#include <cstring>

#include "combat/command_table.h"
#include "combat_support.h"
#include "engine/settings.h"

namespace {

using fx::CaiEdit;
using fx::CaiSpec;

// Fixture for the loader tests: one actor, one target and the few game files that the description
// from Good() names. A test changes the description, the record or the files, calls Load, then
// reads the log and the counts in gCombat.
class CaiLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.started);
    w.Unit(1, 1, 1, 5, 40);  // unit 0: the actor, picture 5
    w.Unit(2, 1, 3, 7, 30);  // unit 1: a target, picture 7
    gCombat.GetRecord() = ct::Record(0, {1});
    w.Put("ComAni", "A007.sf2", ct::PlainBank(3));
    w.Put("ComAni", "Hit.wav", fx::Bytes{'R', 'I', 'F', 'F'});
    w.Put("ComBack", "B0.sf2", fx::BuildSolidBank(64, 48, 0x0210));
    // The log starts empty, so a line read after a load was written by that load and not by the
    // set-up.
    ClearLog();
  }
  // A description that loads with the files of SetUp. Tests copy it and change one thing. The
  // failure table finds tokens by their distance from a label, so adding or removing an entry here
  // can move the offsets it uses.
  static CaiSpec Good() {
    CaiSpec s;
    s.cameraX = 12;
    s.cameraY = -7;
    s.files = {{"A???", false}};
    s.sounds = {"Hit"};
    s.backs = {"B0"};
    // Three columns and one row, centred on the origin: columns -1, 0 and 1, and row 0 alone.
    s.gridW = 3;
    s.gridH = 1;
    // The order is column, row, bank. Column 1 is left out on purpose, so that a grid cell without
    // a picture can be checked.
    s.pieces = {{0, 0, 0}, {-1, 0, 0}};
    s.layers = {fx::CaiLayer{.start = "開始", .file = 0, .depth = 300, .end = "循環", .gx = 1, .gy = 0, .px = 5, .py = 6}};
    s.opponent = {.shown = true, .depth = 900, .gx = 0, .gy = 0, .px = 10, .py = 20};
    s.own = {.shown = false, .depth = 901, .gx = -1, .gy = 0, .px = 30, .py = 40};
    s.macros = {{{"播放音效", {0}}}, {{"結束執行", {}}}};
    return s;
  }
  // Writes the description under one fixed name and loads it by its stem, so a test can call this
  // repeatedly and the newest text is the one read.
  bool Load(const fx::Bytes& file) {
    w.Put("ComTxt", "Att005.CAI", file);
    return gCombat.LoadCAI("Att005");
  }
  // The state after a refused load. Sections are read in order, so a fault in the macros comes
  // after banks, sounds and grid have been read, and those must be gone as well.
  void ExpectIdle() {
    EXPECT_EQ(gCombat.GetFileCount(), 0);
    EXPECT_EQ(gCombat.GetLayerCount(), 0);
    EXPECT_EQ(gCombat.GetSoundCount(), 0);
    EXPECT_EQ(gCombat.GetBackBankCount(), 0);
    EXPECT_EQ(gCombat.GetGridWidth(), 0);
    EXPECT_EQ(gCombat.GetMacroCount(), 0);
  }
  ct::CombatWorld w;
};

TEST_F(CaiLoad, GoodFileLoadsEverySection) {
  ASSERT_TRUE(Load(fx::BuildCai(Good())));
  EXPECT_EQ(w.Log0(), "");
  EXPECT_EQ(gCombat.GetFileCount(), 1);
  EXPECT_EQ(gCombat.GetFileName(0, 0), "A007.sf2");
  EXPECT_EQ(gCombat.GetSoundCount(), 1);
  EXPECT_EQ(gCombat.GetBackBankCount(), 1);
  EXPECT_EQ(gCombat.GetGridWidth(), 3);
  EXPECT_EQ(gCombat.GetGridHeight(), 1);
  // Camera at the start point after the closing reset.
  EXPECT_EQ(gCombat.GetCameraX(), 12);
  EXPECT_EQ(gCombat.GetCameraY(), -7);
  // Cell (x, y) is piece (y + V/2) * H + x + H/2, at (x * 640, y * 480); cell 1 was never named.
  EXPECT_TRUE(gCombat.GetPiece(1)->IsLoaded());
  // Cell (0, 0) with H = 3 and V = 1 is piece (0 + 0) * 3 + 0 + 1 = 1; cell (-1, 0) becomes piece
  // 0 and lies 640 to the left.
  EXPECT_EQ(gCombat.GetPiece(1)->GetX(), 0);
  EXPECT_TRUE(gCombat.GetPiece(0)->IsLoaded());
  EXPECT_EQ(gCombat.GetPiece(0)->GetX(), -640);
  EXPECT_FALSE(gCombat.GetPiece(2)->IsLoaded());
  // Piece 2 exists but is empty, while 3 is past the three cells and gives null.
  EXPECT_EQ(gCombat.GetPiece(3), nullptr);
  // The layer at (gx * 640 + px, gy * 480 + py), its depth, shown, looping.
  ASSERT_EQ(gCombat.GetLayerCount(), 1);
  clComLayer* l = gCombat.GetLayer(0);
  EXPECT_EQ(l->GetSprite().GetX(), 645);
  EXPECT_EQ(l->GetSprite().GetY(), 6);
  EXPECT_EQ(l->GetDepth(), 300);
  EXPECT_TRUE(l->IsShown());
  EXPECT_EQ(l->GetEndMode(), clComLayer::kEndLoop);
  // The layer shows the very image the file table holds, compared by pointer, and not an equal one
  // loaded a second time.
  EXPECT_EQ(l->GetAni()->GetImage().get(), gCombat.GetFileCopy(0, 0));
  // Panels at (gx * 640 + px + 48, gy * 480 + py + 48); the actor is of camp 1.
  clComPanel* opp = gCombat.GetPanel(100);
  clComPanel* own = gCombat.GetPanel(101);
  EXPECT_EQ(opp->GetX(), 58);
  EXPECT_EQ(opp->GetY(), 68);
  EXPECT_EQ(opp->GetDepth(), 900);
  EXPECT_TRUE(opp->IsShown());
  EXPECT_EQ(opp->GetSideFlag(), 0);
  EXPECT_EQ(own->GetX(), -640 + 30 + 48);
  EXPECT_FALSE(own->IsShown());
  EXPECT_EQ(own->GetSideFlag(), 1);
  EXPECT_EQ(opp->GetWidth(), 200);
  EXPECT_EQ(opp->GetHeight(), 50);
  // Macros as codes and parameters.
  ASSERT_EQ(gCombat.GetMacroCount(), 2);
  // The count is of values, not commands: the code 47 and its one parameter make 2. The end
  // command has no parameter and makes 1.
  EXPECT_EQ(gCombat.GetMacro(0)->count, 2);
  EXPECT_EQ(gCombat.GetMacro(0)->values[0], 47);
  EXPECT_EQ(gCombat.GetMacro(0)->values[1], 0);
  EXPECT_EQ(gCombat.GetMacro(1)->count, 1);
  EXPECT_EQ(gCombat.GetMacro(1)->values[0], 1);
  EXPECT_EQ(gCombat.GetMacro(2), nullptr);
  EXPECT_EQ(gCombat.GetMacro(-1), nullptr);
  // Loading leaves playback at the first target with no macro slot running.
  EXPECT_EQ(gCombat.GetTargetIndex(), 0);
  EXPECT_EQ(gCombat.GetActiveSlotCount(), 0);
}

// The side flags follow the actor's camp, not the panel. With unit 1 of camp 3 acting, both flags
// are the reverse of those in the good load.
TEST_F(CaiLoad, EnemyActorSetsTheOpponentPanelsSideFlag) {
  gCombat.GetRecord() = ct::Record(1, {1});
  ASSERT_TRUE(Load(fx::BuildCai(Good())));
  EXPECT_EQ(gCombat.GetPanel(100)->GetSideFlag(), 1);
  EXPECT_EQ(gCombat.GetPanel(101)->GetSideFlag(), 0);
}

struct FailRow {
  const char* name;
  const char* at;    // the token to change
  int32_t nth;       // which occurrence of it
  const char* with;  // its replacement
  const char* line;  // the log line
};

TEST_F(CaiLoad, EveryFailureWritesItsLineAndLeavesNothingLoaded) {
  // Positions are taken from the unedited description. They stay valid in the loop because an edit
  // there replaces one token and never adds or drops one.
  const std::vector<std::string> tokens = fx::CaiTokens(Good());
  // Token positions of numbers are found from the label before them.
  auto after = [&](const char* label, int32_t k) { return fx::FindCaiToken(tokens, label) + k; };
  struct Row {
    const char* name;
    int32_t index;
    std::string with;
    std::string line;
  };
  // The label is at 0 and the count at 1, and six more tokens come before the first layer. From
  // here the order is start word, file, depth, end word, gx, gy.
  const int32_t layer = after("Layer資料:", 8);  // first token of layer 0
  // A wrong label logs the expected word and the word found; a wrong value logs its own message
  // and the value. Pieces and layers are numbered from 0 in these lines, macros from 1, so the
  // second piece is 1 but the first macro is also 1.
  const std::vector<Row> rows = {
      {"signature", 1, "戰鬥動畫描述", "不是正確的描述檔"},
      {"files label", after("動畫檔數目:", 0), "動畫檔數目", "動畫檔數目: -> 動畫檔數目"},
      {"files count", after("動畫檔數目:", 1), "0", "不合法的動畫檔數目: -> 0"},
      {"copies word", after("動畫檔數目:", 3), "單", "錯誤的單複數命令: -> 單"},
      {"bank missing", after("動畫檔數目:", 2), "A???X", "找不到戰鬥圖檔: -> ComAni\\A007X.sf2"},
      {"sounds label", after("音效檔數目:", 0), "音效", "音效檔數目: -> 音效"},
      {"sound missing", after("音效檔數目:", 2), "Miss", "找不到音效檔: -> Miss.wav"},
      {"backs label", after("背景圖檔:", 0), "背景", "背景圖檔: -> 背景"},
      {"backs count", after("背景圖檔:", 1), "0", "不合法的背景圖檔數目: -> 0"},
      {"back missing", after("背景圖檔:", 2), "B9", "找不到背景檔: -> ComBack\\B9.sf2"},
      {"range label", after("背景範圍:", 0), "範圍:", "背景範圍: -> 範圍:"},
      {"H even", after("背景範圍:", 1), "2", "不正確的背景水平範圍: -> 2"},
      {"V below 1", after("背景範圍:", 2), "-1", "不正確的背景垂直範圍: -> -1"},
      {"pieces label", after("背景初始座標:", 0), "X", "背景初始座標: -> X"},
      {"pieces count", after("背景初始座標:", 1), "0", "不正確的背景初始座標數目: -> 0"},
      {"piece x", after("背景初始座標:", 5), "2", "第1筆背景初始座標X錯誤: -> 2"},
      {"piece y", after("背景初始座標:", 3), "1", "第0筆背景初始座標Y錯誤: -> 1"},
      {"piece bank", after("背景初始座標:", 4), "1", "第0筆背景初始座標圖檔錯誤: -> 1"},
      {"layers label", after("Layer資料:", 0), "Layer", "Layer資料: -> Layer"},
      {"layers count", after("Layer資料:", 1), "0", "不正確的Layer資料範圍: -> 0"},
      {"start word", layer, "開", "開始時間錯誤: -> 開"},
      {"layer file", layer + 1, "1", "第0筆Layer圖檔資料超出範圍: -> 1"},
      {"end word", layer + 3, "停", "循環狀況錯誤: -> 停"},
      {"layer gx", layer + 4, "-2", "第0筆Layer初始座標X錯誤: -> -2"},
      {"layer gy", layer + 5, "1", "第0筆Layer初始座標Y錯誤: -> 1"},
      {"opponent label", after("對手介面", 0), "對手", "對手介面: -> 對手"},
      {"own label", after("自己介面", 0), "自己介面:", "自己介面: -> 自己介面:"},
      {"show word", after("對手介面", 1), "顯", "錯誤的介面顯示命令: -> 顯"},
      {"panel gx", after("自己介面", 3), "2", "介面背景初始座標X錯誤: -> 2"},
      {"panel gy", after("對手介面", 4), "1", "介面背景初始座標Y錯誤: -> 1"},
      {"macros label", after("Macro資料:", 0), "Macro", "Macro資料: -> Macro"},
      {"macros count", after("Macro資料:", 1), "0", "不正確的Macro資料範圍: -> 0"},
      {"macro header", after("Macro資料:", 2), "1", "Macro抬頭命令錯誤資料: 1> -> 1"},
      {"macro command", after("Macro資料:", 3), "播放", "第1組macro無效命令 -> 播放"},
      // Words compare as bytes: "ELSE" is a command, "else" is not.
      {"macro case", after("Macro資料:", 3), "else", "第1組macro無效命令 -> else"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Without this, a row that failed silently could be judged by the line of the row before it.
    ClearLog();
    EXPECT_FALSE(Load(fx::BuildCai(Good(), {CaiEdit{CaiEdit::kReplace, static_cast<size_t>(r.index), r.with}})));
    EXPECT_EQ(w.Log0(), r.line);
    // Checked for each row, since the later a section fails, the more has to be released.
    ExpectIdle();
  }
}

TEST_F(CaiLoad, MissingFileNamesFolderAndFile) {
  EXPECT_FALSE(gCombat.LoadCAI("Att999"));
  // The loader adds the folder and the extension itself, and the line shows the full name it
  // tried.
  EXPECT_EQ(w.Log0(), "無法開啟動畫描述檔: 'ComTxt\\Att999.CAI'");
  ExpectIdle();
}

TEST_F(CaiLoad, EndOfFileInAMacro) {
  CaiSpec s = Good();
  const std::vector<std::string> t = fx::CaiTokens(s);
  const int32_t end = fx::FindCaiToken(t, "<END>", 1);
  // Before a command word, and before a parameter.
  EXPECT_FALSE(Load(fx::BuildCai(s, {CaiEdit{CaiEdit::kDrop, static_cast<size_t>(end), ""}})));
  // With the last end mark gone, the file stops where the next command word or the mark is due.
  // The message names the second macro.
  EXPECT_EQ(w.Log0(), "第2組參數不足or找不到Macro結尾碼<END>");
  // The sound command is written without its parameter. Dropping the end mark too makes the file
  // stop exactly where the number is due, which gives a differently worded line.
  s.macros = {{{"播放音效", {}}}};
  EXPECT_FALSE(Load(fx::BuildCai(s, {CaiEdit{CaiEdit::kDrop, fx::CaiTokens(s).size() - 1, ""}})));
  EXPECT_EQ(w.Log0(), "第1組macro參數不足or找不到Macro結尾碼<END>");
}

TEST_F(CaiLoad, TruncationAndWordsForNumbersFailWithTheSectionLabel) {
  const CaiSpec s = Good();
  const std::vector<std::string> t = fx::CaiTokens(s);
  // A word where the layer's depth stands.
  const int32_t depth = fx::FindCaiToken(t, "Layer資料:") + 10;
  // Offset 10 is the 8 tokens up to the first layer plus its start word and file number.
  EXPECT_FALSE(Load(fx::BuildCai(s, {CaiEdit{CaiEdit::kReplace, static_cast<size_t>(depth), "深"}})));
  EXPECT_EQ(w.Log0(), "Layer資料: -> 深");
  // A number too large for 32 bits is a word too.
  const int32_t h = fx::FindCaiToken(t, "背景範圍:") + 1;
  // 4294967297 is 2^32 + 1. Cut to 32 bits it would be 1, an odd width that passes the range
  // check, so the overflow has to be caught while the number is read.
  EXPECT_FALSE(Load(fx::BuildCai(s, {CaiEdit{CaiEdit::kReplace, static_cast<size_t>(h), "4294967297"}})));
  EXPECT_EQ(w.Log0(), "背景範圍: -> 4294967297");
  // The file ends inside the grid section.
  std::vector<std::string> cut(t.begin(), t.begin() + h + 1);
  // The cut keeps H as the last token, so V is missing and the word after the arrow is empty.
  EXPECT_FALSE(Load(fx::JoinCaiTokens(cut)));
  EXPECT_EQ(w.Log0(), "背景範圍: -> ");
  ExpectIdle();
  // A count larger than what the rest of the file can hold.
  const int32_t n = fx::FindCaiToken(t, "Layer資料:") + 1;
  // The number fits in 32 bits, so it is the count itself that is refused. Were layers read until
  // one failed, the second would begin at the opponent label and the start word's line would
  // appear instead.
  EXPECT_FALSE(Load(fx::BuildCai(s, {CaiEdit{CaiEdit::kReplace, static_cast<size_t>(n), "2000000000"}})));
  EXPECT_EQ(w.Log0(), "Layer資料: -> ");
  ExpectIdle();
}

TEST_F(CaiLoad, EdgesOfTheSections) {
  const std::vector<std::string> t = fx::CaiTokens(Good());
  // The first word and the camera word are never checked.
  EXPECT_TRUE(Load(fx::BuildCai(Good(), {CaiEdit{CaiEdit::kReplace, 0, "任何"}, CaiEdit{CaiEdit::kReplace, 2, "@@"}})));
  // A sound count of 0 loads no sound.
  CaiSpec s = Good();
  s.sounds.clear();
  // The sound macro goes along with the sound it names. Two macros without any command are
  // accepted.
  s.macros = {{}, {}};
  EXPECT_TRUE(Load(fx::BuildCai(s)));
  EXPECT_EQ(gCombat.GetSoundCount(), 0);
  // H = 3 allows columns -1, 0, 1 and refuses 2.
  s = Good();
  s.pieces = {{-1, 0, 0}, {1, 0, 0}};
  EXPECT_TRUE(Load(fx::BuildCai(s)));
  s.pieces = {{2, 0, 0}};
  EXPECT_FALSE(Load(fx::BuildCai(s)));
  EXPECT_EQ(w.Log0(), "第0筆背景初始座標X錯誤: -> 2");
  // A grid over 10000 pieces fails without a line.
  s = Good();
  // 101 is odd, so both sizes pass their own checks; only the product, 10201, is over the limit.
  s.gridW = 101;
  s.gridH = 101;
  // The load just before left a line, and the next checks expect none.
  ClearLog();
  EXPECT_FALSE(Load(fx::BuildCai(s)));
  EXPECT_EQ(w.Log0(), "");
  ExpectIdle();
  // An animation name over 20 characters fails without a line.
  s = Good();
  // Five groups of four and one more letter make 21 characters, one over the limit.
  s.files = {{"A???A???A???A???A???A", false}};
  EXPECT_FALSE(Load(fx::BuildCai(s)));
  EXPECT_EQ(w.Log0(), "");
}

TEST_F(CaiLoad, MacroLengthLimit) {
  CaiSpec s = Good();
  // 128 commands of one parameter: 256 values.
  s.macros = {fx::CaiMacro(128, fx::CaiCommand{"播放音效", {0}})};
  ASSERT_TRUE(Load(fx::BuildCai(s)));
  EXPECT_EQ(gCombat.GetMacro(0)->count, 256);
  // One more command without parameters brings the macro to 257 values. The limit counts codes and
  // parameters together, not commands.
  s.macros[0].push_back({"結束執行", {}});
  EXPECT_FALSE(Load(fx::BuildCai(s)));
  EXPECT_EQ(w.Log0(), "第1組macro過長");
}

// Headers must count up from 1>, so a repeated 1> is refused even though it is a well-formed
// header.
TEST_F(CaiLoad, SecondMacroHeaderMustBeTwo) {
  const std::vector<std::string> t = fx::CaiTokens(Good());
  const int32_t second = fx::FindCaiToken(t, "2>");
  EXPECT_FALSE(Load(fx::BuildCai(Good(), {CaiEdit{CaiEdit::kReplace, static_cast<size_t>(second), "1>"}})));
  EXPECT_EQ(w.Log0(), "Macro抬頭命令錯誤資料: 2> -> 1>");
}

TEST_F(CaiLoad, PluralFilesLoadOneBankPerTargetNamedWithItsPicture) {
  w.Unit(3, 1, 3, 12, 30);  // unit 2
  w.Unit(4, 1, 3, 31, 30);  // unit 3
  // The order of the targets sets the order of the copies: pictures 7, 12 and 31 become copies 0,
  // 1 and 2. The banks differ in frame count so they can be told apart.
  gCombat.GetRecord() = ct::Record(0, {1, 2, 3});
  w.Put("ComAni", "A012.sf2", ct::PlainBank(2));
  w.Put("ComAni", "A031.sf2", ct::PlainBank(4));
  w.Put("ComAni", "E007.sf2", ct::PlainBank(1));
  CaiSpec s = Good();
  s.files = {{"A???", true}, {"E???", false}};
  ASSERT_TRUE(Load(fx::BuildCai(s)));
  EXPECT_EQ(gCombat.GetCopyCount(), 3);
  EXPECT_EQ(gCombat.GetFileName(0, 0), "A007.sf2");
  EXPECT_EQ(gCombat.GetFileName(0, 1), "A012.sf2");
  EXPECT_EQ(gCombat.GetFileName(0, 2), "A031.sf2");
  // A single file: one bank, named with the first target.
  EXPECT_EQ(gCombat.GetFileName(1, 0), "E007.sf2");
  // The copy count of 3 belongs to the record. A single file still has just copy 0, and asking for
  // another gives null.
  EXPECT_EQ(gCombat.GetFileCopy(1, 1), nullptr);
  // Every bank holds copy 0.
  EXPECT_EQ(gCombat.GetFileBank(0)->GetImage().get(), gCombat.GetFileCopy(0, 0));
  // Three frames identify the first target's bank; the others have 2 and 4.
  EXPECT_EQ(gCombat.GetFileBank(0)->GetFrameCount(), 3);
  // One missing copy fails the whole load, and the line names the bank of the target concerned.
  w.Drop("ComAni", "A012.sf2");
  EXPECT_FALSE(Load(fx::BuildCai(s)));
  EXPECT_EQ(w.Log0(), "找不到戰鬥圖檔: -> ComAni\\A012.sf2");
}

TEST_F(CaiLoad, ABankTheEngineRefusesCountsAsMissing) {
  // The file exists but ends right after its signature. The log line is the same as for an absent
  // file, so it does not tell the two cases apart.
  w.Put("ComAni", "A007.sf2", fx::Bytes{'S', 'F', '2', 0, 0});
  EXPECT_FALSE(Load(fx::BuildCai(Good())));
  EXPECT_EQ(w.Log0(), "找不到戰鬥圖檔: -> ComAni\\A007.sf2");
}

TEST_F(CaiLoad, NoTargetsFailsTheLoadAtTheFirstCopy) {
  // Bank names are made from a target's picture, so with no target even copy 0 of a single file is
  // out of range.
  gCombat.GetRecord().targetCount = 0;
  EXPECT_FALSE(Load(fx::BuildCai(Good())));
  EXPECT_EQ(w.Log0(), "clCombat::GetAni: 範圍錯誤0");
  ExpectIdle();
}

TEST(CommandTable, NamesAndParameterCounts) {
  struct Row {
    int32_t code;
    const char* name;
    int32_t params;
  };
  const Row rows[] = {{0, "命令結束", 0},   {2, "轉移張數", 1},  {9, "改變優先權", 2}, {13, "比較參三", 2},
                      {21, "震動目標", 6},  {25, "ELSE", 0},     {37, "單色閃動層", 5}, {43, "旋轉目標", 8},
                      {46, "CLEAR", 0},     {47, "播放音效", 1}, {54, "產生亂數", 3}};
  for (const Row& r : rows) {
    EXPECT_EQ(FindCommand(r.name), r.code) << r.code;
    EXPECT_EQ(GetCommandParamCount(r.code), r.params) << r.code;
  }
  // The length is in bytes, not characters, so a name of five two-byte characters just fits. The
  // loop also needs an entry for every code from 0 to 109.
  for (int32_t code = 0; code < 110; ++code) EXPECT_LE(std::strlen(GetCommandInfo(code)->name), 10u) << code;
  // Code 55 is a gap: it has an entry, but no name.
  EXPECT_STREQ(GetCommandInfo(55)->name, "");
  EXPECT_EQ(GetCommandParamCount(109), 0);
  EXPECT_EQ(GetCommandInfo(110), nullptr);
  // An empty word must not match a gap such as 55, or it would be taken for a command.
  EXPECT_EQ(FindCommand(""), -1);
}

}  // namespace
