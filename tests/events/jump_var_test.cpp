// Jumps and script variables: the forty conditions, the thirty-four forms,
// the unit parameters by number and the count of living units of a camp.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "dialogue/message.h"
#include "engine/keyinput.h"
#include "events/event_test_support.h"
#include "fixtures/message_builder.h"

namespace {

using et::LogLines;

// Runs small event scripts through the global runner gSceEve and checks the script variables,
// scene values and log they leave. A test loads a script, starts event 1 with Creat and pumps
// frames until the runner gives the screen back or the script reaches the state of interest. The
// two big tables rebuild the whole world for each row, because scene, runner and log are globals
// that would carry values from one row into the next. Expected log lines come from Fault, which
// counts script lines from 0 within event 1.
std::string Fault(int line, const std::string& text) { return "Eve:1 Line:" + std::to_string(line) + " " + text; }

class JumpsAndVariables : public et::EventFixture {
 protected:
  // Also called by hand inside the table loops, after a reset, so it must stay repeatable within
  // one test.
  void SetUp() override {
    EventFixture::SetUp();
    LoadFlags({"開始", "雲霧"});
    // Flag 0 on, flag 1 off.
    gFlagMap.SetFlag("開始", true);
  }
  // Runs event 1 of the script to its end (kind 7, actor 2, partner 3).
  void Run(const std::string& script) {
    // Neither loading nor starting the event clears the variables, so values set with SetV before
    // this call are what the script sees. An ASSERT that fails in here leaves only this helper,
    // and the calling test goes on to its own checks.
    Load(script);
    ASSERT_TRUE(gSceEve.Creat(1, &gScene, trigger::kDeath, 2, 3));
    // The runner is still the current screen in the frame that executes the last line and hands
    // back in a later one, so the end is seen by the change of screen. The limit of 20 stops a
    // script that never ends from hanging the test.
    FramesUntil([] { return gEngine.GetProcess() != &gSceEve; }, 20);
  }
  static int32_t V(int32_t n) { return gScene.GetVer(n); }
  // Writes through the returned pointer without testing it. The tests pass 0 to 5; numbers such as
  // -1 and 48, which the script checks reject, do not belong here.
  static void SetV(int32_t n, int32_t v) { *gScene.GetVerPtr(n) = v; }
  // Units 0-3 of camp 1: two living, one absent, one at HP 0; unit 4 of
  // camp 2; units 5-7 of camp 3.
  static void AddCamps() {
    // The order of these calls fixes the unit numbers, and table rows use them directly: unit 4 is
    // the one of camp 2, unit 6 is the one given person 77. A unit inserted in the middle would
    // shift those rows.
    AddUnit(1);
    AddUnit(1);
    AddUnit(1, 0, 0, 0, 0, false);
    // This unit stays present, so only its HP can keep it out of the count; unit 2 covers absence
    // separately.
    gScene.GetIcon(AddUnit(1))->GetCharData()->SetData(attr::kHP, 0);
    AddUnit(2);
    for (int i = 0; i < 3; ++i) AddUnit(3);
  }
};

// --- Jumps ---

struct JumpCase {
  // Text placed after "if" in the jump line; it also serves as the trace label when a row fails.
  const char* cond;
  // Runs after the camps exist and before the script is loaded.
  std::function<void()> setup;
  bool holds;
};

TEST_F(JumpsAndVariables, EveryConditionHoldsAndDoesNot) {
  // These factories return closures that capture by value, so the numbers outlive the factory call
  // and are applied only when the row's turn comes.
  auto vars = [](int32_t a, int32_t b) { return [=] { SetV(3, a); SetV(4, b); }; };
  auto phase = [](int32_t p) { return [=] { gScene.SetPhase(p); }; };
  auto money = [](int32_t m) { return [=] { gScene.SetMoney(m); }; };
  auto rating = [](int32_t r) { return [=] { gScene.SetRating(r); }; };
  // The closure owns a copy of the list, so the storage handed over by data() lives as long as the
  // table and is still there while the script runs.
  auto attacked = [](std::vector<int32_t> list) {
    return [=] { gSceEve.SetAttacked(static_cast<int32_t>(list.size()), list.data()); };
  };
  auto none = [] {};
  // Rows sit on the edge of each comparison, so an operator off by one fails. For turns, phases 6,
  // 7 and 8 all give 3 (8 / 3 + 1 = 3), while 5 gives 2 and 9 gives 4. Condition 40 belongs to no
  // comparison: it does not jump and logs nothing.
  const std::vector<JumpCase> cases = {
      {"always", none, true},
      {"cond=40", none, false},
      {"v3 == v4", vars(5, 5), true},   {"v3 == v4", vars(5, 6), false},
      {"v3 != v4", vars(5, 6), true},   {"v3 != v4", vars(5, 5), false},
      {"v3 > v4", vars(6, 5), true},    {"v3 > v4", vars(5, 5), false},
      {"v3 >= v4", vars(5, 5), true},   {"v3 >= v4", vars(4, 5), false},
      {"v3 < v4", vars(4, 5), true},    {"v3 < v4", vars(5, 5), false},
      {"v3 <= v4", vars(5, 5), true},   {"v3 <= v4", vars(6, 5), false},
      {"v3 == -5", vars(-5, 0), true},  {"v3 == -5", vars(5, 0), false},
      {"v3 != 5", vars(4, 0), true},    {"v3 != 5", vars(5, 0), false},
      {"v3 > 5", vars(6, 0), true},     {"v3 > 5", vars(5, 0), false},
      {"v3 >= 5", vars(5, 0), true},    {"v3 >= 5", vars(4, 0), false},
      {"v3 < 5", vars(4, 0), true},     {"v3 < 5", vars(5, 0), false},
      {"v3 <= 5", vars(5, 0), true},    {"v3 <= 5", vars(6, 0), false},
      // Turn = phase / 3 + 1.
      {"turn == 3", phase(6), true},    {"turn == 3", phase(9), false},
      {"turn >= 3", phase(6), true},    {"turn >= 3", phase(5), false},
      {"turn >= 3", phase(11), true},
      {"turn <= 3", phase(8), true},    {"turn <= 3", phase(9), false},
      // Side = phase mod 3.
      {"side is own", phase(3), true},        {"side is own", phase(4), false},
      {"side not own", phase(4), true},       {"side not own", phase(5), true},
      {"side not own", phase(3), false},
      {"side is allies", phase(4), true},     {"side is allies", phase(5), false},
      {"side not allies", phase(5), true},    {"side not allies", phase(4), false},
      {"side is enemies", phase(5), true},    {"side is enemies", phase(3), false},
      {"side not enemies", phase(3), true},   {"side not enemies", phase(8), false},
      {"money == 100", money(100), true},     {"money == 100", money(99), false},
      {"money >= 100", money(100), true},     {"money >= 100", money(99), false},
      {"money <= 100", money(100), true},     {"money <= 100", money(101), false},
      // Rating: =, > and <.
      {"rating == 50", rating(50), true},     {"rating == 50", rating(51), false},
      {"rating > 50", rating(51), true},      {"rating > 50", rating(50), false},
      {"rating < 50", rating(49), true},      {"rating < 50", rating(50), false},
      // Living units: camp 1 counts 2 (absent and HP 0 left out), camp 2 1, camp 3 3.
      {"count1 == 2", none, true},  {"count1 == 3", none, false},
      {"count1 >= 2", none, true},  {"count1 >= 3", none, false},
      {"count1 <= 2", none, true},  {"count1 <= 1", none, false},
      {"count2 == 1", none, true},  {"count2 == 0", none, false},
      {"count2 >= 1", none, true},  {"count2 >= 2", none, false},
      {"count2 <= 1", none, true},  {"count2 <= 0", none, false},
      {"count3 == 3", none, true},  {"count3 == 2", none, false},
      {"count3 >= 3", none, true},  {"count3 >= 4", none, false},
      {"count3 <= 3", none, true},  {"count3 <= 2", none, false},
      {"flag 開始", none, true},     {"flag 雲霧", none, false},
      {"noflag 雲霧", none, true},   {"noflag 開始", none, false},
      {"attacked 7", attacked({3, 7, 9}), true},  {"attacked 7", attacked({3, 9}), false},
      // Entries past the list are never compared, also when they read 0.
      {"attacked 0", attacked({}), false},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.cond);
    // The reset must come before SetUp, which loads the flags again; the other way round it would
    // act on the fresh fixture.
    qt::ResetAllForTests();
    SetUp();
    AddCamps();
    c.setup();
    Run(std::string("event 1\n jump @there if ") + c.cond + "\n var d=0 = 1\n @there: var d=1 = 1\n");
    // Variable 0 still at its starting 0 means the jump was taken. Variable 1 is set on both
    // paths, which proves that the event went on to its end and did not merely stop at the jump.
    EXPECT_EQ(V(0), c.holds ? 0 : 1);
    EXPECT_EQ(V(1), 1);
    EXPECT_TRUE(LogLines().empty());
  }
}

TEST_F(JumpsAndVariables, ATargetAtTheLineCountEndsTheEventOnePastLogsAndFallsThrough) {
  Run("event 1\n jump 3\n var d=0 = 1\n var d=1 = 1\n");
  EXPECT_EQ(V(0), 0);
  EXPECT_EQ(V(1), 0);
  EXPECT_TRUE(LogLines().empty());
  Run("event 1\n jump 4\n var d=0 = 1\n var d=1 = 1\n");
  EXPECT_EQ(LogLines(), std::vector<std::string>{Fault(0, "不正確的轉移目標: 4(0-3)")});
  EXPECT_EQ(V(0), 1);
  // With a single line the allowed range shrinks to 0-1. The expected log holds this run's line
  // alone, so the log has to start empty for each Run.
  Run("event 1\n jump -1\n");
  EXPECT_EQ(LogLines(), std::vector<std::string>{Fault(0, "不正確的轉移目標: -1(0-1)")});
}

TEST_F(JumpsAndVariables, AHeldConditionRunsTheTargetInTheSameFrame) {
  Load("event 1\n jump @b\n @a: var d=2 = 1\n end\n @b: var d=3 = 1\n jump @a\n");
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  Frame();
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(V(3), 1);
  EXPECT_FALSE(gSceEve.IsRunning());
}

TEST_F(JumpsAndVariables, CheckLinesOfTheJump) {
  SetV(0, 5);
  Run("event 1\n"
      " jump 0 if cond=7 v1=48\n"       // constant comparisons check variable 1
      " jump 0 if cond=1 v1=0 v2=-1\n"  // variable comparisons check variable 2 too
      " jump 0 if cond=13 v1=99\n"      // a turn condition reads no variable
      " jump 0 if flag 沒有\n"
      " jump 0 if cond=1 v1=-1 v2=99\n"
      " jump 6 if noflag 沒有的旗標名稱很長\n");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{Fault(0, "變數1編號錯誤: 48"), Fault(1, "變數2編號錯誤: -1"),
                                                  Fault(3, "旗標名稱錯誤: 沒有"), Fault(4, "變數1編號錯誤: -1"),
                                                  Fault(5, "旗標名稱錯誤: 沒有的旗標名稱很")}));
  // Line 2 compares turn 1 with 0: no jump, no line.
  EXPECT_FALSE(gSceEve.IsRunning());
}

TEST_F(JumpsAndVariables, AJumpBackWithoutWaitGoesOnFrameAfterFrame) {
  Load("event 1\n @top: var d=0 = v0 + 1\n jump @top\n");
  // Started directly and not through Run, because the count of frames is what is being measured.
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  Frame();
  // 100 000 lines a frame: 50 000 rounds of two lines.
  EXPECT_EQ(V(0), 50000);
  // Reaching the line limit ends the frame, not the event: the runner stays current and the next
  // frame adds another 50 000 rounds to the same variable.
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  Frame();
  EXPECT_EQ(V(0), 100000);
  EXPECT_TRUE(gSceEve.IsRunning());
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
}

// --- Variables ---

struct VarCase {
  const char* name;
  std::string line;
  std::function<void()> setup;
  std::function<void()> check;
  // The complete expected log, compared exactly; an empty list demands that nothing was logged.
  std::vector<std::string> log;
};

TEST_F(JumpsAndVariables, EveryForm) {
  auto is = [](int32_t n, int32_t v) { return [=] { EXPECT_EQ(V(n), v); }; };
  // Variable 5 is the usual destination and starts at 42, so a form that refuses to write is told
  // apart from one that writes 0.
  auto ab = [](int32_t a, int32_t b) { return [=] { SetV(1, a); SetV(2, b); SetV(5, 42); }; };
  // Not quite empty: it still puts the 42 into variable 5.
  auto none = [] { SetV(5, 42); };
  // Worked rows: 0x10000 * 0x10001 is 2^32 + 2^16, which keeps only 0x10000 in 32 bits. Phase 7
  // gives turn 7 / 3 + 1 = 3. Pixels 200 and 95 fall on tiles 4 and 1, at 48 pixels a tile. Money
  // 30 plus -100 would be -70 and is held at 0, as is rating 12 plus -20.
  const std::vector<VarCase> cases = {
      {"0 copy", "var d=5 = v1", ab(-7, 0), is(5, -7), {}},
      {"1 add wraps", "var d=5 = v1 + v2", ab(INT_MAX, 1), is(5, INT_MIN), {}},
      {"2 subtract wraps", "var d=5 = v1 - v2", ab(INT_MIN, 1), is(5, INT_MAX), {}},
      {"3 multiply wraps", "var d=5 = v1 * v2", ab(0x10000, 0x10001), is(5, 0x10000), {}},
      {"4 divide truncates", "var d=5 = v1 / v2", ab(-7, 3), is(5, -2), {}},
      {"4 by zero", "var d=5 = v1 / v2", ab(-7, 0), is(5, 42), {Fault(0, "變數／變數除數為0")}},
      {"4 INT_MIN by -1", "var d=5 = v1 / v2", ab(INT_MIN, -1), is(5, INT_MIN), {}},
      {"5 remainder takes the dividend's sign", "var d=5 = v1 mod v2", ab(-7, 3), is(5, -1), {}},
      {"5 positive dividend", "var d=5 = v1 mod v2", ab(7, -3), is(5, 1), {}},
      {"5 by zero", "var d=5 = v1 mod v2", ab(7, 0), is(5, 42), {Fault(0, "變數％變數除數為0")}},
      {"5 INT_MIN mod -1", "var d=5 = v1 mod v2", ab(INT_MIN, -1), is(5, 0), {}},
      {"6 constant", "var d=5 = -123456", none, is(5, -123456), {}},
      {"7 add constant wraps", "var d=5 = v1 + 1", ab(INT_MAX, 0), is(5, INT_MIN), {}},
      {"8 subtract constant", "var d=5 = v1 - -10", ab(5, 0), is(5, 15), {}},
      {"9 multiply constant wraps", "var d=5 = v1 * 65537", ab(0x10000, 0), is(5, 0x10000), {}},
      {"10 divide by constant", "var d=5 = v1 / -2", ab(7, 0), is(5, -3), {}},
      {"10 by zero", "var d=5 = v1 / 0", ab(7, 0), is(5, 42), {Fault(0, "變數／常數除數為0")}},
      {"11 remainder by constant", "var d=5 = v1 mod 4", ab(-9, 0), is(5, -1), {}},
      {"11 by zero", "var d=5 = v1 mod 0", ab(7, 0), is(5, 42), {Fault(0, "變數％常數除數為0")}},
      {"12 turn", "var d=5 = turn", [] { gScene.SetPhase(7); }, is(5, 3), {}},
      {"13 money", "var d=5 = money", [] { gScene.SetMoney(250); }, is(5, 250), {}},
      {"14 money from d", "var money = v5", [] { SetV(5, 77); }, [] { EXPECT_EQ(gScene.GetMoney(), 77); }, {}},
      {"14 money never below 0", "var money = v5", [] { gScene.SetMoney(10); SetV(5, -5); },
       [] { EXPECT_EQ(gScene.GetMoney(), 0); }, {}},
      {"15 money plus d", "var money += v5", [] { gScene.SetMoney(30); SetV(5, -100); },
       [] { EXPECT_EQ(gScene.GetMoney(), 0); }, {}},
      {"16 money plus constant", "var money += -100", [] { gScene.SetMoney(30); },
       [] { EXPECT_EQ(gScene.GetMoney(), 0); }, {}},
      {"16 money plus constant up", "var money += 45", [] { gScene.SetMoney(30); },
       [] { EXPECT_EQ(gScene.GetMoney(), 75); }, {}},
      {"17 rating", "var d=5 = rating", [] { gScene.SetRating(33); }, is(5, 33), {}},
      {"18 rating from d", "var rating = v5", [] { SetV(5, 12); }, [] { EXPECT_EQ(gScene.GetRating(), 12); }, {}},
      {"19 rating plus d", "var rating += v5", [] { gScene.SetRating(12); SetV(5, -20); },
       [] { EXPECT_EQ(gScene.GetRating(), 0); }, {}},
      {"20 rating plus constant", "var rating += 8", [] { gScene.SetRating(12); },
       [] { EXPECT_EQ(gScene.GetRating(), 20); }, {}},
      {"21 count camp 1", "var d=5 = count1", none, is(5, 2), {}},
      {"22 count camp 2", "var d=5 = count2", none, is(5, 1), {}},
      {"23 count camp 3", "var d=5 = count3", none, is(5, 3), {}},
      {"24 tile y of pixel 95", "var d=5 = para 1 y", [] { gScene.GetIcon(1)->SetPos(200, 95); }, is(5, 1), {}},
      {"24 tile x of pixel 200", "var d=5 = para 1 x", [] { gScene.GetIcon(1)->SetPos(200, 95); }, is(5, 4), {}},
      {"24 camp", "var d=5 = para 4 camp", none, is(5, 2), {}},
      {"24 p 25 reads 0", "var d=5 = para 4 25", none, is(5, 0), {}},
      {"26 trigger kind", "var d=5 = trigger", none, is(5, trigger::kDeath), {}},
      {"27 attacker", "var d=5 = attacker", [] { gSceEve.SetAttacker(6); }, is(5, 6), {}},
      {"28 unit of a person", "var d=5 = unitof 77",
       [] { gScene.GetIcon(6)->GetCharData()->SetData(attr::kPersonId, 77); }, is(5, 6), {}},
      {"28 without a match", "var d=5 = unitof 77", none, is(5, -1), {}},
      {"29 writes HP of unit c", "var para 1 hp = v5", [] { SetV(5, 9); },
       [] { EXPECT_EQ(gScene.GetIcon(1)->GetCharData()->GetData(attr::kHP), 9); }, {}},
      {"29 p 21 changes nothing", "var para 1 defence = v5", [] { SetV(5, 9999); },
       [] {
         // Unit 0 was created by the same call as unit 1 and is never written in this row, so it
         // supplies the expected value without a fixed number.
         EXPECT_EQ(gScene.GetIcon(1)->GetCharData()->GetData(attr::kDefencePower),
                   gScene.GetIcon(0)->GetCharData()->GetData(attr::kDefencePower));
       },
       {}},
      {"30 actor", "var d=5 = actor", none, is(5, 2), {}},
      {"31 partner", "var d=5 = partner", none, is(5, 3), {}},
      {"32 attacked count", "var d=5 = attacked",
       [] {
         const int32_t list[3] = {1, 4, 6};
         gSceEve.SetAttacked(3, list);
       },
       is(5, 3), {}},
      {"33 unit held in d", "var para v5 level = v1", [] { SetV(5, 6); SetV(1, 17); },
       [] {
         EXPECT_EQ(gScene.GetIcon(6)->GetCharData()->GetData(attr::kLevel), 17);
         // Variable 5 holds 6, so unit 6 is the target. Unit 5 must stay as it was, which catches
         // the variable's number being used as the unit's number.
         EXPECT_NE(gScene.GetIcon(5)->GetCharData()->GetData(attr::kLevel), 17);
       },
       {}},
      {"34 does nothing", "var form=34 d=5", none, is(5, 42), {}},
      // Checks.
      {"destination 48", "var d=48 = 1", none, is(0, 0), {Fault(0, "目的變數編號錯誤: 48")}},
      {"form 14 checks its destination", "var money = v48", [] { gScene.SetMoney(5); },
       [] { EXPECT_EQ(gScene.GetMoney(), 5); }, {Fault(0, "目的變數編號錯誤: 48")}},
      {"form 16 reads no destination", "var form=16 d=-3 c=4", [] { gScene.SetMoney(5); },
       [] { EXPECT_EQ(gScene.GetMoney(), 9); }, {}},
      {"variable 1", "var d=5 = v-1 + 2", none, is(5, 42), {Fault(0, "變數1編號錯誤: -1")}},
      {"variable 2", "var d=5 = v1 mod v48", ab(3, 4), is(5, 42), {Fault(0, "變數2編號錯誤: 48")}},
      {"form 33 checks variable 1", "var para v5 hp = v50", none, is(5, 42), {Fault(0, "變數1編號錯誤: 50")}},
  };
  for (const VarCase& c : cases) {
    SCOPED_TRACE(c.name);
    qt::ResetAllForTests();
    SetUp();
    AddCamps();
    // Must follow AddCamps, since many setups reach into units 1 and 6.
    c.setup();
    Run("event 1\n " + c.line + "\n");
    c.check();
    EXPECT_EQ(LogLines(), c.log);
  }
}

TEST_F(JumpsAndVariables, TheChosenOptionIsReadAfterTheMessage) {
  ASSERT_TRUE(gMessage.LoadFrom(fx::BuildMessageText({"SELECT 1 a CR b CR c SELEND"})));
  // The wait on the message matters: without it the next line would run in the same frame and read
  // the choice before one was made.
  Load("event 1\n msg 0 wait\n var d=5 = select\n");
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  // The limit makes a window that never offers its choice fail here, before keys are sent to it in
  // the wrong state.
  ASSERT_LT(FramesUntil([] { return gEngine.GetProcess() == &gMessage && gMessage.GetState() == clMessage::kChoosing; }),
            500);
  // Down twice and Enter, as the window reads them from the key ring.
  for (int32_t key : {clKeyInput::kDown, clKeyInput::kDown, 13}) {
    // The key has to be in the ring before OnKeyDown is called, and is released afterwards so that
    // the second Down starts from a key that is up.
    gKeyInput.KeyDown(key);
    gMessage.OnKeyDown(key);
    gKeyInput.KeyUp(key);
  }
  EXPECT_EQ(gMessage.GetState(), clMessage::kText);
  // Clicks through the rest of the text until the window hands back.
  ASSERT_LT(FramesUntil([] {
              // The condition has a side effect: each time it is tested it also clicks, but only
              // while the message window is the current screen.
              if (gEngine.GetProcess() == &gMessage) gMessage.OnLButtonDown(300, 400, 0);
              return !gSceEve.IsRunning();
            }),
            500);
  // Options count from 0: two steps down from the first, a, reach c, which is 2.
  EXPECT_EQ(V(5), 2);
}

// --- Unit parameters by number ---

TEST_F(JumpsAndVariables, SkillCountSetTo99LeavesSkillReadsInBounds) {
  AddUnit(1);
  // Parameter 19 is the skill count. It is stored as given, with no upper limit, so the bound has
  // to be kept by the reading side.
  clSceEve::SetIconPara(0, 19, 99);
  const clCharData* c = gScene.GetIcon(0)->GetCharData();
  EXPECT_EQ(clSceEve::GetIconPara(0, 19), 99);
  // Slots below kMaxSkills read 0 here, as no skill was set; from kMaxSkills on the read gives -1,
  // although the stored count claims 99.
  for (int32_t pos = 0; pos < 99; ++pos) EXPECT_EQ(c->GetSkill(pos), pos < clCharData::kMaxSkills ? 0 : -1);
}

TEST_F(JumpsAndVariables, TilesOfPositionsAndUnknownUnits) {
  AddUnit(1, 3, 4);
  // Parameters 0 and 1 take tiles while the unit keeps pixels: 7 becomes 336. Setting x must leave
  // y at 4 * 48 = 192.
  clSceEve::SetIconPara(0, 0, 7);
  EXPECT_EQ(gScene.GetIcon(0)->GetX(), 7 * 48);
  EXPECT_EQ(gScene.GetIcon(0)->GetY(), 4 * 48);
  // Negative tiles are not clamped: -2 is stored as -96 pixels and reads back as -2.
  clSceEve::SetIconPara(0, 1, -2);
  EXPECT_EQ(gScene.GetIcon(0)->GetY(), -96);
  EXPECT_EQ(clSceEve::GetIconPara(0, 1), -2);
  EXPECT_EQ(clSceEve::GetIconPara(0, 2), 1);  // present
  ClearLog();
  // Only unit 0 exists, so reading a parameter of unit 1 gives 0.
  EXPECT_EQ(clSceEve::GetIconPara(1, 3), 0);
  clSceEve::SetIconPara(1, 3, 2);  // no unit 1: nothing
}

TEST_F(JumpsAndVariables, CountCampIconStopsAtTheFirstMissingPieceOnlyAndCountsTheLiving) {
  AddCamps();
  // Absent unit 2 and unit 3 at HP 0 are passed over without ending the walk; otherwise camps 2
  // and 3, whose units come later, would count 0.
  EXPECT_EQ(CountCampIcon(1), 2);
  EXPECT_EQ(CountCampIcon(2), 1);
  EXPECT_EQ(CountCampIcon(3), 3);
  EXPECT_EQ(CountCampIcon(0), 0);
  // Unit 7 is the last of camp 3, so marking it absent takes that count from 3 to 2.
  gScene.GetIcon(7)->GetCharData()->SetData(attr::kPresent, 0);
  EXPECT_EQ(CountCampIcon(3), 2);
}

}  // namespace
