// The engine's start: each display step failing with its message box, the
// work images, the font, the shared banks, the data root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/app.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "harness.h"

namespace {

using Step = plat::MemoryDisplay::Step;
using Box = std::pair<std::string, std::string>;  // text, caption

// One failing display step with the message box expected for it. The name becomes part of the
// gtest test name, so it must be unique and hold only letters, digits or underscores.
struct DisplayFailCase {
  const char* name;
  Step step;
  const char* text;
  const char* caption;
};

class DisplayFailure : public ::testing::TestWithParam<DisplayFailCase> {};

TEST_P(DisplayFailure, ShowsItsMessageBoxEndsTheStartAndPresentsNothing) {
  const DisplayFailCase& c = GetParam();
  qt::HarnessOptions o;
  // The failing step has to be in the options before the harness is built from them.
  o.failStep = c.step;
  qt::Harness h(o);
  // Start still returns true when a display step fails. The failure shows only in the message box
  // and in the engine having no process.
  ASSERT_TRUE(h.Start());
  ASSERT_EQ(h.Window().messageBoxes.size(), 1u);
  EXPECT_EQ(h.Window().messageBoxes[0], (Box{c.text, c.caption}));
  EXPECT_EQ(gEngine.GetProcess(), nullptr);
  EXPECT_FALSE(gIntFace.HasFile());  // the start ended before the banks
  // The window, the timer and the frames go on, but nothing reaches the display.
  EXPECT_TRUE(h.Window().IsCreated());
  EXPECT_TRUE(h.Timer().IsRunning());
  h.Tick(12);  // posts at ticks 1, 4, 8 and 12
  // Proves that frames really ran, so the empty display below is not just the result of an idle
  // engine.
  EXPECT_EQ(gFrameCount, 4);
  EXPECT_EQ(h.Display().lockAttempts, 0);
  EXPECT_TRUE(h.Display().presented.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Startup, DisplayFailure,
    ::testing::Values(
        DisplayFailCase{"Device", Step::CreateDevice, "Please check the version of Directx",
                        "Initialize Error:Cannot initial Directx"},
        DisplayFailCase{"Exclusive", Step::SetExclusive, "Please check the version of Directx",
                        "Initialize Error:Cannot set CooperativeLevel"},
        DisplayFailCase{"Mode", Step::SetMode, "Please read the manual",
                        "Initialize Error:Cannot switch to 640x480 Mode"},
        DisplayFailCase{"Primary", Step::CreatePrimary, "Please check the Version of DirectX",
                        "Initialize Error:Cannot Build Surface"},
        DisplayFailCase{"BackBuffer", Step::GetBackBuffer, "Please check the version of Directx",
                        "Initialize Error:Cannot Build Background Plane"},
        DisplayFailCase{"SurfaceDesc", Step::GetSurfaceFormat, "Please check the version of Directx",
                        "Initialize Error:CAnnot Acquire SurfaceDesc"}),
    [](const ::testing::TestParamInfo<DisplayFailCase>& info) { return std::string(info.param.name); });

TEST(Startup, DisplayStepsRunInOrderAndStopAtTheFirstFailure) {
  qt::HarnessOptions o;
  o.failStep = Step::SetMode;
  qt::Harness h(o);
  ASSERT_TRUE(h.Start());
  // The failing step is itself recorded, so the list ends with SetMode. CreatePrimary and the
  // steps after it must not appear.
  EXPECT_EQ(h.Display().calls, (std::vector<std::string>{"CreateDevice", "SetExclusive", "SetMode"}));
}

TEST(Startup, WorkImageFailureShowsTheMemoryMessage) {
  qt::Harness h;
  // The start is done by hand here instead of through Start(), because the view width has to
  // change after SetDefaults and before Init.
  h.Window().SetHandler(WndProc);
  ASSERT_TRUE(h.Window().Create());
  SetDefaults();
  // The work image is the view plus one tile on each side, so its width comes to -2 * tileWidth +
  // 2 * tileWidth = 0.
  gSettings.viewWidth = -2 * gSettings.tileWidth;  // an image of no pixels cannot be made
  // Points at the harness's data folder, so a bank left unloaded below comes from the early end of
  // Init and not from a wrong path.
  gProgramDir = h.DataDir();
  EXPECT_FALSE(gEngine.Init(&h.Window()));
  ASSERT_EQ(h.Window().messageBoxes.size(), 1u);
  EXPECT_EQ(h.Window().messageBoxes[0],
            (Box{"Please check the amount of Memory", "Initialize Error:Cannot Acquire Memory"}));
  EXPECT_FALSE(gIntFace.HasFile());
  h.RunFrames(2);
  EXPECT_TRUE(h.Display().presented.empty());
}

TEST(Startup, SuccessfulDisplayStartCreatesBothWorkImages) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  // The work images have a border of one 48-pixel tile on every side: 640 + 2 * 48 = 736 and 480 +
  // 2 * 48 = 576. The snapshot has no border and matches the display.
  EXPECT_EQ(gScreen.GetWidth(), 736);
  EXPECT_EQ(gScreen.GetHeight(), 576);
  EXPECT_EQ(gScreenCopy.GetWidth(), 736);
  EXPECT_EQ(gScreenCopy.GetHeight(), 576);
  EXPECT_EQ(gEngine.GetSnapshot().GetWidth(), 640);
  EXPECT_EQ(gEngine.GetSnapshot().GetHeight(), 480);
  EXPECT_EQ(h.Display().width, 640);
  EXPECT_EQ(h.Display().height, 480);
}

TEST(Startup, MissingFontShowsItsMessageBoxAndTheStartGoesOn) {
  qt::Harness h;  // the data set has no Word.fnt
  // Must be set before Start, which reads it once. Speed 4 gives delay 4, which differs from the 1
  // that remains when the start ends early, so the last check proves that the step ran.
  gCursorSpeed = 4;
  ASSERT_TRUE(h.Start());
  ASSERT_EQ(h.Window().messageBoxes.size(), 1u);
  EXPECT_EQ(h.Window().messageBoxes[0], (Box{"Cannot found file: 'Word.fnt'", "ERROR"}));
  // Later steps ran: every bank, and the direction delay of speed 4.
  EXPECT_TRUE(gEngine.GetMouseBank().HasFile());
  EXPECT_EQ(gKeyInput.GetDirectionDelay(), 4);
}

// A cursor speed setting and the direction delay the start must derive from it.
struct SpeedCase {
  int32_t speed;
  int32_t delay;
};

class DirectionDelay : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(DirectionDelay, TakenFromTheSpeedSettingAtStart) {
  qt::Harness h;
  gCursorSpeed = GetParam().speed;
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(gKeyInput.GetDirectionDelay(), GetParam().delay);
}

// The delay is not proportional to the speed: 0 and 1 both give no delay, and the step from 3 to 4
// raises it by two.
INSTANTIATE_TEST_SUITE_P(Startup, DirectionDelay,
                         ::testing::Values(SpeedCase{0, 0}, SpeedCase{1, 0}, SpeedCase{2, 1}, SpeedCase{3, 2},
                                           SpeedCase{4, 4}));

// The file left out of the data set and the exact log line expected. The line spells the path as
// the engine prints it, which can differ in case from the file name, as with IntFace.sf2 and
// Intface.sf2.
struct BankCase {
  const char* missing;
  const char* line;
};

class MissingBank : public ::testing::TestWithParam<BankCase> {};

TEST_P(MissingBank, LogsItsLineAndEndsTheStartWithoutAScreen) {
  const BankCase& c = GetParam();
  qt::HarnessOptions o;
  // Keeps the harness from writing its own full data set, which would put the omitted bank back.
  // The reduced set must be written before Start.
  o.writeData = false;
  qt::Harness h(o);
  qt::DataSetOptions d;
  d.omit = {c.missing};
  qt::WriteStartupData(h.DataDir(), d);
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(GetLogLine(0), c.line);
  EXPECT_EQ(gEngine.GetProcess(), nullptr);
  // Banks after the missing one are not loaded; the mouse bank is the last.
  EXPECT_FALSE(gEngine.GetMouseBank().HasFile());
  EXPECT_EQ(gKeyInput.GetDirectionDelay(), 1);  // step 13 never ran
  // The frames run and the log is presented.
  h.Tick(5);
  // Frames are posted at ticks 1 and 4, so five ticks present twice. Unlike after a display
  // failure, the display works here.
  EXPECT_EQ(h.Display().presentCount, 2);
}

// Each row leaves out a single bank, so the banks before it load normally. In the last row the
// missing file is the mouse bank itself. Without a name function gtest numbers these tests from 0.
INSTANTIATE_TEST_SUITE_P(
    Startup, MissingBank,
    ::testing::Values(BankCase{"IntFace.sf2", "找不到介面圖檔: Data\\Intface.sf2"},
                      BankCase{"ComAni.sf2", "找不到介面圖檔: Data\\ComAni.sf2"},
                      BankCase{"SHead.sf2", "找不到狀況欄大頭照圖檔: Data\\SHead.sf2"},
                      BankCase{"Shadow00.sf2", "找不到影子圖檔: Data\\Shadow00.sf2"},
                      BankCase{"Shadow02.sf2", "找不到影子圖檔: Data\\Shadow02.sf2"},
                      BankCase{"Sts03.sf2", "找不到扁扁人狀況動畫圖檔: Data\\Sts03.sf2"},
                      BankCase{"wbar1.sf2", "找不到戰鬥動畫介面圖檔圖檔: Data\\wbar1.sf2"},
                      BankCase{"wbar3.sf2", "找不到戰鬥動畫介面圖檔圖檔: Data\\wbar3.sf2"},
                      BankCase{"Icom.sf2", "找不到小頭照圖檔: Data\\Icom.sf2"},
                      BankCase{"Mouse.sf2", "找不到滑鼠圖檔: Data\\Mouse.sf2"}));

TEST(Startup, MissingDataFolderStopsAtTheFirstBank) {
  qt::HarnessOptions o;
  o.writeData = false;
  qt::Harness h(o);
  ASSERT_TRUE(h.Start());
  // The same line as when only IntFace.sf2 is missing, since the start gives up at the first bank
  // it cannot find.
  EXPECT_EQ(GetLogLine(0), "找不到介面圖檔: Data\\Intface.sf2");
}

TEST(Startup, ProgramDirectoryOfAnyLengthBecomesTheDataRoot) {
  qt::HarnessOptions o;
  o.writeData = false;
  qt::Harness h(o);
  std::string dir = h.DataDir();
  // Adds four nested folders of 90 equal letters, a to d. With the slashes that is 4 * 91 = 364
  // characters, so the length check below holds whatever the harness's own folder is called.
  for (int i = 0; i < 4; ++i) dir += "/" + std::string(90, static_cast<char>('a' + i));
  std::filesystem::create_directories(dir);
  ASSERT_GT(dir.size(), 300u);
  qt::WriteStartupData(dir);
  // AppStart is called directly to pass a command line of the test's own. The quotes enclose the
  // program path. The program name, the slash before it and the argument must all be dropped to
  // leave exactly dir.
  ASSERT_TRUE(AppStart("\"" + dir + "/qir\" --some-argument"));
  EXPECT_EQ(gProgramDir, dir);
  EXPECT_EQ(gBaseDir, dir);
  EXPECT_TRUE(gEngine.GetMouseBank().HasFile());  // every bank was found there
}

}  // namespace
