/*
 * Runs the whole game inside a test, with an in-memory display, window and timer in place of the
 * real platform. A Harness resets the global state, installs its platform and prepares a data
 * directory; Start then launches the app. Input helpers push window events and dispatch them at
 * once, while RunFrames and Tick move the game forward. Log, DrawList, Screen and LastPresented
 * expose the outcome. The engine's objects are globals, so state is reset both before and after a
 * Harness lives.
 */
#include "harness.h"

#include "data_test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "battle/cursor.h"
#include "battle/damage_numbers.h"
#include "battle/entry_points.h"
#include "battle/scene.h"
#include "combat/combat.h"
#include "combat/easyani.h"
#include "commands/class_change.h"
#include "commands/defeat.h"
#include "commands/level_up.h"
#include "commands/command_windows.h"
#include "commands/goalview.h"
#include "commands/group_move.h"
#include "commands/option.h"
#include "commands/system_menu.h"
#include "data/basedata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/itemdata.h"
#include "data/mapeffdata.h"
#include "data/musicdata.h"
#include "data/namedata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "dialogue/message.h"
#include "engine/ani.h"
#include "engine/app.h"
#include "engine/blitrequest.h"
#include "engine/colorbox.h"
#include "engine/effectpool.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/movie.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "fixtures/archive_builder.h"
#include "platform/save_file.h"
#include "png_writer.h"
#include "town/city.h"
#include "town/city_fade.h"
#include "town/city_option.h"
#include "town/ending.h"
#include "town/entry_points.h"
#include "town/load_screen.h"
#include "town/equip_screen.h"
#include "town/item_transfer.h"
#include "town/newgame.h"
#include "town/party_view.h"
#include "town/save_screen.h"
#include "town/shop_buy.h"
#include "town/shop_sell.h"
#include "town/title.h"

namespace qt {

// Puts the global objects, tables and settings back to a fixed starting point, so that a test's
// result does not depend on what ran before it. A new global with state needs its reset added
// here.
void ResetAllForTests() {
  gEngine.Reset();
  ResetApp();
  gKeyInput.Reset();
  gEffectPool.Reset();
  gColorBoxPool.Reset();
  gBlitRequest.Reset();
  SetFrameSoundPlayer(nullptr);
  ResetFont();
  gMoviePlayer.Reset();
  gCombat.Reset();
  gEasyAni.Reset();
  gScene.Reset();
  gDamageNumbers.Reset();
  gCursor.ResetForTests();
  gSceEve.Reset();
  gGoalView.Reset();
  gSystemMenu.Reset();
  gOption.Reset();
  gComCmd.Reset();
  ResetCommandScreens();
  gDefeat.Reset();
  gLevelUp.Reset();
  gClassChange.Reset();
  ResetBattleEntries();
  gCity.Reset();
  gCityOption.Reset();
  gCityFade.Reset();
  gTitle.Reset();
  gNewGame.Reset();
  gSave.Reset();
  gLoad.Reset();
  gShopBuy.Reset();
  gShopSell.Reset();
  gItemTransfer.Reset();
  gEquip.Reset();
  gPartyView.Reset();
  gEnding.Reset();
  ResetTownEntries();
  gMessage.Reset();
  dt::ResetTables();
  // Cleared after the resets above, so lines they may log do not reach the next test. The fixed
  // random seed below makes random results repeatable.
  ClearLog();
  SeedRandom(1);
  SetDefaults();
  gBaseDir.clear();
  gProgramDir.clear();
  gMusicOn = 1;
  gSoundOn = 1;
  gFrameSkip = 0;
  gCursorSpeed = 3;
  gCursorTrail = 5;
  gShowCursor = 1;
  // Drops the installed platform, so a caller has to install its own after this function and not
  // before.
  plat::SetPlatform(plat::Platform{});
  plat::ClearSaveFault();
}

// mkdtemp replaces the six X characters inside the string itself, hence the writable buffer. An
// empty result means that no directory was made.
std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qir-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// An empty path, as MakeTempDir gives on failure, is ignored. Errors go into ec and are dropped,
// so cleaning up neither throws nor fails a test.
void RemoveTree(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

std::vector<std::string> StartupBankNames() {
  return {"IntFace.sf2", "ComAni.sf2", "SHead.sf2",  "Shadow00.sf2", "Shadow01.sf2", "Shadow02.sf2",
          "Sts00.sf2",   "Sts01.sf2",  "Sts02.sf2",  "Sts03.sf2",    "Sts04.sf2",    "wbar1.sf2",
          "wbar2.sf2",   "wbar3.sf2",  "Icom.sf2",   "Mouse.sf2"};
}

Bytes EmptyBank() {
  // Magic "SF2", 48x48 tiles at 7 and 9, every count 0 with its table at the
  // end of the 126-byte header.
  Bytes b(126, 0);
  b[0] = 'S';
  b[1] = 'F';
  b[2] = '2';
  PutU16(b, 7, 48);
  PutU16(b, 9, 48);
  for (size_t off : {22u, 32u, 42u, 52u}) PutU32(b, off, 126);
  return b;
}

// Collects members by folder and writes one archive for each, such as "Data.dat". Names in
// options.omit are compared before upper-casing, so they must be spelled as in StartupBankNames.
// An extra member with a startup bank's name is added beside it and does not replace it, unless
// that bank is omitted.
void WriteStartupData(const std::string& dir, const DataSetOptions& options, const std::vector<ExtraMember>& extra) {
  std::map<std::string, std::vector<fx::ArchiveMember>> archives;
  for (const std::string& name : StartupBankNames()) {
    bool omitted = false;
    for (const std::string& o : options.omit) omitted = omitted || o == name;
    if (!omitted) archives["Data"].push_back({fx::Upper(name), EmptyBank()});
  }
  for (const ExtraMember& m : extra) archives[m.folder].push_back({fx::Upper(m.name), m.data});
  for (auto& [folder, members] : archives) fx::WriteFile(dir + "/" + folder + ".dat", fx::BuildArchive(members));
}

// The reset must come first, since it would otherwise discard the platform that Install puts in
// place. The display and window options are set before Install, ready for when the app starts.
Harness::Harness(const HarnessOptions& options, const std::string& dataDir) {
  ResetAllForTests();
  platform_.display.rgb565 = options.rgb565;
  platform_.display.pitchBytes = options.pitchBytes;
  platform_.display.failStep = options.failStep;
  // The tests read the last presented picture only.
  platform_.display.keepPictures = 1;
  platform_.window.failCreate = options.failWindow;
  platform_.Install();
  if (dataDir.empty()) {
    dataDir_ = MakeTempDir();
    // Ownership is taken just for a directory made here; one passed in by the test is left on disk
    // by the destructor.
    ownsDir_ = true;
  } else {
    dataDir_ = dataDir;
  }
  if (options.writeData) WriteStartupData(dataDir_);
}

// The pictures are written first, while the screen still holds its pixels. AppShutdown needs the
// platform that the reset then drops, and the directory goes last.
Harness::~Harness() {
  if (const std::string out = TestPictureDir(); !out.empty()) {
    std::string name = "harness";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
      name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would be read as directories in the
    // file path.
    for (char& c : name)
      if (c == '/') c = '_';
    WriteScreenPng(out + "/" + name + ".screen.png");
    WritePresentedPng(out + "/" + name + ".presented.png");
  }
  AppShutdown();
  ResetAllForTests();
  if (ownsDir_) RemoveTree(dataDir_);
}

// The quotes keep a directory with spaces together as one program path.
bool Harness::Start() { return AppStart("\"" + dataDir_ + "/qir\""); }

int Harness::Pump() { return platform_.window.DispatchPending(); }

// Runs n frames without the timer and notes the current process after each one in screens_, so a
// test can follow the order of screens.
void Harness::RunFrames(int n) {
  for (int i = 0; i < n; ++i) {
    // What a timer tick does when it posts a frame.
    gFrameTimer.framePending = 1;
    platform_.window.PostFrame();
    Pump();
    screens_.push_back(gEngine.GetProcess());
  }
}

void Harness::Press(int32_t vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void Harness::Click(int32_t x, int32_t y) {
  MouseMove(x, y, 0);
  LButtonDown(x, y);
  LButtonUp(x, y);
}

void Harness::RClick(int32_t x, int32_t y) {
  RButtonDown(x, y);
  RButtonUp(x, y);
}

// The condition is tested before the first frame, so 0 comes back if it already holds. With
// maxFrames 3 it is tested once more after the third frame, and then a failure is recorded. That
// failure does not stop the test; the caller carries on.
int Harness::RunUntil(const std::function<bool()>& done, int maxFrames) {
  int n = 0;
  while (!done()) {
    if (n >= maxFrames) {
      ADD_FAILURE() << "the condition did not come within " << maxFrames << " frames";
      break;
    }
    RunFrames(1);
    ++n;
  }
  return n;
}

// Goes through the timer, unlike RunFrames, and dispatches after each firing so that ticks do not
// pile up. It adds nothing to screens_.
void Harness::Tick(int n) {
  for (int i = 0; i < n; ++i) {
    platform_.timer.Fire(1);
    Pump();
  }
}

namespace {
plat::Event MakeEvent(plat::EventType type, int32_t key, int32_t x = 0, int32_t y = 0, int32_t flags = 0) {
  plat::Event e;
  e.type = type;
  e.key = key;
  e.x = x;
  e.y = y;
  e.flags = flags;
  return e;
}
}  // namespace

// Dispatches before returning, as do the other input helpers, so the event has been handled when
// the next line of the test runs.
void Harness::KeyDown(int32_t vk) {
  platform_.window.Push(MakeEvent(plat::EventType::KeyDown, vk));
  Pump();
}
void Harness::KeyUp(int32_t vk) {
  platform_.window.Push(MakeEvent(plat::EventType::KeyUp, vk));
  Pump();
}
void Harness::MouseMove(int32_t x, int32_t y, int32_t flags) {
  platform_.window.Push(MakeEvent(plat::EventType::MouseMove, 0, x, y, flags));
  Pump();
}
void Harness::LButtonDown(int32_t x, int32_t y, int32_t flags) {
  platform_.window.Push(MakeEvent(plat::EventType::LButtonDown, 0, x, y, flags));
  Pump();
}
void Harness::LButtonUp(int32_t x, int32_t y, int32_t flags) {
  platform_.window.Push(MakeEvent(plat::EventType::LButtonUp, 0, x, y, flags));
  Pump();
}
void Harness::RButtonDown(int32_t x, int32_t y, int32_t flags) {
  platform_.window.Push(MakeEvent(plat::EventType::RButtonDown, 0, x, y, flags));
  Pump();
}
void Harness::RButtonUp(int32_t x, int32_t y, int32_t flags) {
  platform_.window.Push(MakeEvent(plat::EventType::RButtonUp, 0, x, y, flags));
  Pump();
}

std::vector<std::string> Harness::Log() const {
  std::vector<std::string> lines;
  for (int k = 0; k < kLogLines; ++k) lines.push_back(GetLogLine(k));
  return lines;
}

// Compares whole lines; part of a message does not match.
bool Harness::LogContains(const std::string& text) const {
  for (const std::string& line : Log())
    if (line == text) return true;
  return false;
}

std::vector<Harness::DrawEntry> Harness::DrawList() const {
  std::vector<DrawEntry> list;
  for (int32_t i = 0; i < gEngine.GetDrawCount(); ++i) list.push_back({gEngine.GetDrawObject(i), gEngine.GetDrawDepth(i)});
  return list;
}

const clImage& Harness::Screen() const { return gScreen; }

// Null until something has been presented. The pointer refers to the display's own list, so don't
// keep it while further frames run.
const plat::MemoryDisplay::Picture* Harness::LastPresented() const {
  const auto& p = platform_.display.presented;
  return p.empty() ? nullptr : &p.back();
}

// The final argument tells the writer whether the pixels are in 565 format. The game's screen
// passes false, while the presented picture follows the display's setting.
bool Harness::WriteScreenPng(const std::string& path) const {
  return WritePng16(path, gScreen.GetPixels(), gScreen.GetWidth(), gScreen.GetHeight(), gScreen.GetWidth(), false);
}

bool Harness::WritePresentedPng(const std::string& path) const {
  const plat::MemoryDisplay::Picture* p = LastPresented();
  if (p == nullptr) return false;
  return WritePng16(path, p->pixels.data(), p->width, p->height, p->pitchPixels, platform_.display.rgb565);
}

}  // namespace qt
