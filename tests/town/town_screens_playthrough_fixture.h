// The fixture of the town screens' play-throughs on the sample game: the
// real engine headless on the data set the tools build, linked into a folder
// of the test's own, the logo movie faked. Every TownScreensPlaythrough test
// uses this one class (test suites take a single fixture).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/goalview.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "harness.h"
#include "media_fakes.h"
#include "town/city.h"
#include "town/city_option.h"
#include "town/newgame.h"
#include "town/title.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

class TownScreensPlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/City.dat")) << "the sample game is built with the tools";
    dir_ = qt::MakeTempDir();
    for (const auto& e : std::filesystem::directory_iterator(game))
      std::filesystem::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    h_ = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, dir_);
    const std::string logo = FindFileNoCase(dir_, "MOVE/Logo.mov");
    ASSERT_FALSE(logo.empty());
    media_.movies.files[logo] = fake::MovieClip{640, 480, {0x0842}};
    ASSERT_TRUE(h_->Start());
  }
  void TearDown() override {
    h_.reset();
    qt::RemoveTree(dir_);
  }
  void Click(int x = 300, int y = 200) { h_->Click(x, y); }
  void RClick(int x = 300, int y = 200) { h_->RClick(x, y); }
  void Key(int32_t vk) {
    h_->KeyDown(vk);
    h_->KeyUp(vk);
  }
  template <typename Cond>
  bool RunUntil(Cond cond, int cap) {
    for (int f = 0; f < cap && !cond(); ++f) h_->RunFrames(1);
    return cond();
  }
  // Clicks through messages and the goal window until cond holds.
  template <typename Cond>
  bool ClickUntil(Cond cond, int cap = 4000) {
    for (int f = 0; f < cap && !cond(); ++f) {
      const clProcess* p = gEngine.GetProcess();
      if ((p == &gMessage || p == &gGoalView) && f % 2 == 0) Click();
      h_->RunFrames(1);
    }
    return cond();
  }
  bool ToOptionMenu() {
    for (int f = 0; f < 4000 && gEngine.GetProcess() != &gCityOption; ++f) {
      if (gEngine.GetProcess() == &gMessage && f % 2 == 0) Click();
      h_->RunFrames(1);
    }
    return gEngine.GetProcess() == &gCityOption;
  }
  // From the title: a new game with the first protagonist, up to town 7's
  // square menu.
  void NewGameToTheSquare() {
    Click();
    ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gTitle; }, 10));
    h_->RunFrames(2);
    Click();
    ASSERT_EQ(gEngine.GetProcess(), &gNewGame);
    h_->RunFrames(5);
    Click(500, 200);
    ASSERT_EQ(gCity.GetTownNumber(), 7);
    ASSERT_TRUE(ToOptionMenu());
  }
  // Opens a town screen from the option menu: its row when the town offers
  // one, else the screen's entry over the menu. The screen it returns to.
  clProcess* OpenFromMenu(const char* row, void (*open)(), const clProcess* screen) {
    if (!ToOptionMenu()) return nullptr;
    for (int32_t i = 0; i < gCity.GetOptionCount(); ++i) {
      if (std::string(gCity.GetOptionText(i)) != row) continue;
      for (int k = 0; k < 16 && gCityOption.GetCursor() != i; ++k) Key(clKeyInput::kDown);
      Key(13);
      RunUntil([screen] { return gEngine.GetProcess() == screen; }, 40);
      return &gCity;
    }
    open();
    return &gCityOption;
  }
  // The option menu's cursor onto the row, by keys.
  void ChooseRow(int32_t row) {
    for (int k = 0; k < 16 && gCityOption.GetCursor() != row; ++k) Key(clKeyInput::kDown);
    ASSERT_EQ(gCityOption.GetCursor(), row);
    Key(13);
  }
  uint16_t Presented(int x, int y) const { return h_->LastPresented()->At(x, y); }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const std::string& l : h_->Log())
      if (!l.empty()) lines.insert(lines.begin(), l);
    return lines;
  }
  // Member m's bag, slot 0 first.
  static std::vector<int32_t> MemberBag(int32_t m) {
    const clIcon* member = gCity.GetIcon(m);
    std::vector<int32_t> items;
    for (int32_t s = 0; s < member->GetItemCount(); ++s) items.push_back(member->GetItem(s));
    return items;
  }

  std::string dir_;
  fake::FakeMedia media_;
  std::unique_ptr<qt::Harness> h_;
};
