// The save and load screens: the slot list read from the files, keys and
// mouse rows with their sounds, the window animation and where each screen
// hands back, saving into a slot and loading one, and what the list draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/saved_game.h"
#include "battle/scene.h"
#include "data/flagmap.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "fixtures/font_builder.h"
#include "fixtures/window_reader.h"
#include "town/load_screen.h"
#include "town/save_screen.h"
#include "town/save_test_support.h"
#include "town/title.h"

namespace {

using st::RichState;

class SaveScreen : public st::SaveTest {
 protected:
  // The town's record as the slot list reads it: a party of `members`, the
  // last map -map, the rating in frames.
  void WriteSlot(int32_t slot, int32_t members, int32_t map, int32_t frames, int32_t town = 1) {
    fx::CityStateSpec s = RichState(town, members, 0);
    s.campaign.mapNumber = -map;
    s.campaign.rating = st::KeptMoney(frames);
    WriteSave(clSlotList::SlotFileName(slot), fx::BuildCityState(s));
  }
  void OpenTownAndSaveScreen() {
    gCity.LoadCity(1);
    gSave.Open();
  }
  bool Glyph(int x, int y, const std::string& big5) const {
    const std::vector<int> glyphs = fx::GlyphsOf(big5);
    int at = x;
    for (int g : glyphs) {
      // Digits and double-byte characters are read back; other marks only take their place.
      const bool readable = (g >= '0' && g <= '9') || g >= 256;
      if (readable && fx::ReadGlyphIdentity(gScreen.GetPixels(), gScreen.GetWidth(), at, y, 30546) != g) return false;
      at += g >= 256 ? 24 : 14;
    }
    return true;
  }
};

TEST_F(SaveScreen, TheListReadsCountLastMapAndPlayTime) {
  WriteSlot(1, 3, 1, 90000);    // "第一章", 1 hour
  WriteSlot(2, 1, 0, 9001525);  // 360 061 s: above 99 hours
  WriteSlot(3, 2, 1, 24);       // under a second: listed as empty
  gSave.Open();
  EXPECT_EQ(gSave.GetMemberCount(0), 3);
  EXPECT_EQ(std::string(gSave.GetTitle(0)), "第一章");
  EXPECT_EQ(gSave.GetPlaySeconds(0), 3600);
  EXPECT_EQ(gSave.GetLeaderLevel(0), 10);  // member 0's attribute 9
  EXPECT_EQ(gSave.GetPortrait(0, 0), 0);
  EXPECT_EQ(gSave.GetPortrait(0, 1), 1);
  EXPECT_EQ(gSave.GetPortrait(0, 2), 0);
  EXPECT_EQ(std::string(gSave.GetTitle(1)), "序章");
  EXPECT_EQ(gSave.GetPlaySeconds(1), 360061);
  EXPECT_EQ(gSave.GetPlaySeconds(2), 0);
  EXPECT_EQ(std::string(gSave.GetTitle(3)), "");
  EXPECT_EQ(gSave.GetPlaySeconds(3), 0);

  // The counters' constant is removed in 64 bits; a rating below it (damaged) is no time.
  EXPECT_EQ(saved_game::PlaySeconds(INT32_MAX), (int64_t{INT32_MAX} + kMoneyBias) / 25);
  EXPECT_EQ(saved_game::PlaySeconds(st::KeptMoney(0) - 100), 0);

  char text[16];
  const struct {
    int64_t seconds;
    const char* shown;
  } times[] = {{3600, "01:00:00"}, {360061, "99:01:01"}, {0, "00:00:00"}, {359999, "99:59:59"}, {3661, "01:01:01"}};
  for (const auto& t : times) {
    clSlotList::FormatPlayTime(t.seconds, text, sizeof text);
    EXPECT_STREQ(text, t.shown);
  }

  // The slot listed as empty still loads.
  gLoad.Open(&gTitle);
  Press(clKeyInput::kDown);
  Press(clKeyInput::kDown);
  Press(13);
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  EXPECT_EQ(gCity.GetTownNumber(), 1);
  EXPECT_EQ(gCity.GetIconCount(), 2);
}

TEST_F(SaveScreen, KeysWrapAndEachMovePlaysItsSound) {
  OpenTownAndSaveScreen();
  TakeSounds();
  Press(clKeyInput::kUp);
  EXPECT_EQ(gSave.GetCursor(), 3);
  Press(clKeyInput::kDown);
  EXPECT_EQ(gSave.GetCursor(), 0);
  Press(clKeyInput::kDown);
  EXPECT_EQ(gSave.GetCursor(), 1);
  Press(clKeyInput::kLeft);
  Press(clKeyInput::kRight);
  EXPECT_EQ(gSave.GetCursor(), 1);
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{12, 13, 13}));
  Press(clKeyInput::kEscape);
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{14}));
  EXPECT_EQ(gSave.GetState(), 0);
}

TEST_F(SaveScreen, MouseRowsAndTheirSounds) {
  OpenTownAndSaveScreen();
  TakeSounds();
  struct Move {
    int y, cursor;
    std::vector<int32_t> sounds;
  };
  // Row = (y - 20) / 100 truncated toward zero: y 0-119 is row 0; rows 0-3 only.
  const Move moves[] = {{120, 1, {13}}, {19, 0, {12}}, {119, 0, {}}, {419, 3, {13}},
                        {420, 3, {}},   {220, 2, {12}}, {479, 2, {}}, {0, 0, {12}}};
  for (const Move& m : moves) {
    h_->MouseMove(300, m.y);
    EXPECT_EQ(gSave.GetCursor(), m.cursor) << "y " << m.y;
    EXPECT_EQ(TakeSounds(), m.sounds) << "y " << m.y;
  }
}

TEST_F(SaveScreen, TheWindowOpensAndClosesInDrawAndTheSaveScreenReturnsToTheTown) {
  OpenTownAndSaveScreen();
  std::vector<int32_t> steps;
  for (int f = 0; f < 4; ++f) {
    h_->RunFrames(1);
    steps.push_back(gSave.GetWindowStep());
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 2, 3, 3}));
  h_->RButtonDown(5, 5);
  steps.clear();
  for (int f = 0; f < 2; ++f) {
    h_->RunFrames(1);
    steps.push_back(gSave.GetWindowStep());
    EXPECT_EQ(gEngine.GetProcess(), &gSave);
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{2, 1}));
  h_->RunFrames(1);
  EXPECT_EQ(gSave.GetWindowStep(), 0);
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
}

TEST_F(SaveScreen, SavingWritesTheTownRecordAndTheListShowsItAtOnce) {
  OpenTownAndSaveScreen();
  gCity.EnterScene(2);
  gScene.SetRating(25 * 3725);  // 1:02:05
  WriteSlot(2, 4, 1, 25 * 10);  // an older save, replaced whole
  gSave.ReadHeaders();
  h_->MouseMove(300, 150);  // row 1
  TakeSounds();
  h_->LButtonDown(5, 470);   // acts on the cursor's row wherever the click falls
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{9}));
  const fx::Bytes file = st::ReadFile(SavePath("Vek002.sav"));
  EXPECT_EQ(file.size(), 887u);  // the town's empty party
  const std::vector<fx::SaveField> fields = fx::ReadSaveFields(file);
  auto field = [&](const std::string& name) {
    for (const fx::SaveField& f : fields)
      if (f.name == name) return f.value;
    ADD_FAILURE() << name;
    return int64_t{-99};
  };
  EXPECT_EQ(field("town"), 1);
  EXPECT_EQ(field("member count"), 0);
  EXPECT_EQ(field("campaign, town scene"), 2);
  EXPECT_EQ(field("campaign, rating"), st::KeptMoney(25 * 3725));
  EXPECT_EQ(gSave.GetPlaySeconds(1), 3725);
  EXPECT_EQ(gSave.GetMemberCount(1), 0);
  EXPECT_EQ(gEngine.GetProcess(), &gSave);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(SaveScreen, TheLoadScreenReturnsToTheTitleWhenCancelledNeverAfterALoad) {
  WriteSlot(1, 2, 1, 2500, 2);
  gLoad.Open(&gTitle);
  EXPECT_EQ(gLoad.GetReturnScreen(), &gTitle);
  Press(clKeyInput::kDelete);
  h_->RunFrames(1);
  EXPECT_EQ(gEngine.GetProcess(), &gTitle);

  gLoad.Open(&gTitle);
  h_->RunFrames(3);
  Press(clKeyInput::kDown);  // slot 2 has no file: nothing happens but the sound
  TakeSounds();
  Press(32);
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{9}));
  EXPECT_EQ(gEngine.GetProcess(), &gLoad);
  Press(clKeyInput::kUp);
  Press(32);
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  EXPECT_EQ(gCity.GetTownNumber(), 2);
  h_->RunFrames(5);
  EXPECT_NE(gEngine.GetProcess(), &gTitle);
  EXPECT_NE(gEngine.GetProcess(), &gLoad);
}

TEST_F(SaveScreen, DrawsRowsPortraitsLeaderLevelTitleAndTime) {
  // Slot 1: members of base records 0, 1, 0; slot 3: a party of none.
  WriteSlot(1, 3, 1, 90000);
  WriteSlot(3, 0, 0, 25 * 61);
  gLoad.Open(&gTitle);
  h_->RunFrames(1);  // step 1: the window frame only
  EXPECT_EQ(gScreen.GetPixel(st::MarkX(233), st::MarkY(233)), st::FrameColour(233));
  EXPECT_NE(gScreen.GetPixel(st::MarkX(284), st::MarkY(284)), st::FrameColour(284));
  h_->RunFrames(2);
  EXPECT_EQ(gScreen.GetPixel(st::MarkX(235), st::MarkY(235)), st::FrameColour(235));
  EXPECT_EQ(gScreen.GetPixel(st::MarkX(284), st::MarkY(284)), st::FrameColour(284));
  EXPECT_EQ(gScreen.GetPixel(st::MarkX(236), st::MarkY(236)), st::FrameColour(236));
  EXPECT_NE(gScreen.GetPixel(st::MarkX(237), st::MarkY(237)), st::FrameColour(237));  // slot 2 empty
  EXPECT_EQ(gScreen.GetPixel(st::MarkX(238), st::MarkY(238)), st::FrameColour(238));
  EXPECT_EQ(gScreen.GetPixel(st::MarkX(240), 58), st::FrameColour(240));  // cursor at row top - 2
  // Portraits at (174 + 33 j, 108): base 0 frame 22, base 1 frame 21.
  const int b = 60 + 48;
  EXPECT_EQ(gScreen.GetPixel(175, b + 1), st::PortraitColour(22));
  EXPECT_EQ(gScreen.GetPixel(208, b + 1), st::PortraitColour(21));
  EXPECT_EQ(gScreen.GetPixel(241, b + 1), st::PortraitColour(22));
  EXPECT_NE(gScreen.GetPixel(274, b + 1), st::PortraitColour(22));
  EXPECT_TRUE(Glyph(448, b + 4, "甲"));
  EXPECT_TRUE(Glyph(548, b + 4, "Lv:10"));
  EXPECT_TRUE(Glyph(174, b + 40, "第一章"));
  EXPECT_TRUE(Glyph(508, b + 40, "01:00:00"));
  // A party of none: no name, no level, but its title and time.
  const int b3 = 274 + 48;
  EXPECT_FALSE(Glyph(548, b3 + 4, "Lv:00"));
  EXPECT_FALSE(Glyph(548, b3 + 4, "Lv:10"));
  EXPECT_FALSE(Glyph(448, b3 + 4, "甲"));
  EXPECT_TRUE(Glyph(174, b3 + 40, "序章"));
  EXPECT_TRUE(Glyph(508, b3 + 40, "00:01:01"));
  // The cursor follows the mouse.
  h_->MouseMove(300, 250);
  h_->RunFrames(1);
  EXPECT_EQ(gScreen.GetPixel(st::MarkX(240), 272), st::FrameColour(240));
}

TEST_F(SaveScreen, AFortyFiveMemberSaveListsFortyPortraitsAndLeavesTheNextRowAlone) {
  WriteSlot(1, 45, 1, 2500);
  WriteSlot(2, 2, 1, 5000);
  gSave.Open();
  EXPECT_EQ(gSave.GetMemberCount(0), 45);
  for (int32_t k = 0; k < clSlotList::kPortraits; ++k) EXPECT_EQ(gSave.GetPortrait(0, k), k % 2) << k;
  EXPECT_EQ(gSave.GetMemberCount(1), 2);
  EXPECT_EQ(gSave.GetPortrait(1, 0), 0);
  EXPECT_EQ(gSave.GetPortrait(1, 1), 1);
  EXPECT_EQ(gSave.GetPlaySeconds(1), 200);
  EXPECT_EQ(gSave.GetLeaderLevel(1), 10);
}

TEST_F(SaveScreen, ASlotNamingTheTitlesTownZeroIsRefusedOverTheTown) {
  // Town 0's files exist in the data; town 0 is still the title, no town.
  std::string script;
  for (int s = 0; s < 4; ++s) script += "scene " + std::to_string(s) + "\n say " + std::to_string(s) + "\n goto 0\n";
  fx::WriteFile(h_->DataDir() + "/City.dat",
                fx::BuildArchive({{"CITY00.DAT", fx::AssembleTown(script)},
                                  {"CITY00.TXT", fx::BuildMessageText({"零", "一", "二", "三"})},
                                  {"CITY02.DAT", fx::AssembleTown(script)},
                                  {"CITY02.TXT", fx::BuildMessageText({"甲", "乙", "丙", "丁"})}}));
  const fx::Bytes title = fx::BuildCityState(RichState(0, 5, 1));
  ASSERT_EQ(title.size(), 3937u);  // 887 + 610 x 5: sound in every other way
  WriteSave("Vek001.sav", title);

  // Town 2 runs with a party of seven, its money and flags.
  ASSERT_TRUE(gCity.LoadData(fx::BuildCityState(RichState(2, 7, 2, 4))));
  gScene.SetMoney(777);
  gFlagMap.SetFlag("雲霧", true);
  gLoad.Open(&gCity);
  h_->RunFrames(3);
  fx::Bytes before;
  gCity.SaveData(before);
  // Listed as an empty slot.
  EXPECT_EQ(gLoad.GetPlaySeconds(0), 0);
  EXPECT_EQ(std::string(gLoad.GetTitle(0)), "");
  ClearLog();
  Press(13);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"存檔資料不正確: Vek001.sav"});
  EXPECT_EQ(gEngine.GetProcess(), &gLoad);
  EXPECT_EQ(gLoad.GetState(), 1);
  EXPECT_EQ(gCity.GetTownNumber(), 2);
  EXPECT_TRUE(gCity.HasScript());
  EXPECT_EQ(gCity.GetScene(), 2);
  EXPECT_EQ(gCity.GetIconCount(), 7);
  EXPECT_EQ(gScene.GetMoney(), 777);
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
  fx::Bytes after;
  gCity.SaveData(after);
  EXPECT_EQ(fx::FirstSaveDifference(before, after), "");
  // The load screen closes back onto the town as it was.
  Press(clKeyInput::kEscape);
  EXPECT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCity; }, 10));
  EXPECT_EQ(gCity.GetTownNumber(), 2);
  EXPECT_TRUE(gCity.HasScript());
}

}  // namespace
