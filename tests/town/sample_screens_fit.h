// The town screens' screen-fit fixture: the sample game played from the
// title to each town screen with the longest content it can show (see
// sample_screens_fit_test.cpp). The battle screens' cases share it as the
// suite's fixture; they set up their own battle and use none of its driving.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "screen_fit.h"
#include "dialogue/message.h"
#include "town/city.h"
#include "town/city_option.h"
#include "town/equip_screen.h"
#include "town/item_transfer.h"
#include "town/load_screen.h"
#include "town/newgame.h"
#include "town/party_view.h"
#include "town/save_screen.h"
#include "town/shop_buy.h"
#include "town/shop_sell.h"
#include "town/title.h"
#include "town/whole_game_playthrough.h"

namespace townfit {

using screen_fit::Box;

constexpr uint16_t Rgb15(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

// The sample's frame lines: the windows' gold, the panes' gold, the shop
// panes' blue edge; the labels painted into the party screens and shops.
const screen_fit::Colours kColours{{Rgb15(28, 26, 18), Rgb15(29, 26, 18), Rgb15(12, 14, 22)}, {Rgb15(24, 24, 28)}};
// The markers: the roster's yellow brackets, the holders' cyan ones, the
// save list's cursor.
constexpr uint16_t kRosterMarker = Rgb15(31, 28, 8), kHolderMarker = Rgb15(8, 30, 31), kSlotCursor = Rgb15(31, 28, 8);

// Items with the longest names of the item table (four characters), and others.
constexpr int32_t kLongSword = 1, kStaff = 2, kLeather = 5, kMail = 6, kRingOfMight = 8, kBoots = 9, kAmulet = 10,
                  kHerb = 11, kGateKey = 19;
// Base records: the knight, the archer, the class-changed heroine (her
// name the longest a member carries).
constexpr int32_t kGray = 2, kMia = 3, kSage = 8;

const Box kView{48, 48, 687, 527};

class SampleScreensFit : public wg::WholeGameDriver {
 protected:
  // The title, its logo clicked away, "新的遊戲" by Enter.
  void ToNewGame() {
    Open();
    Click();
    ASSERT_TRUE(RunUntil([] { return Current() == &gTitle; }, 20));
    Run(2);
    Key(13);
    ASSERT_EQ(Current(), &gNewGame);
  }
  // A new game with this protagonist (0 or 1), talked through to its square's menu.
  void ToSquare(int32_t choice) {
    ToNewGame();
    Key(choice == 0 ? clKeyInput::kRight : clKeyInput::kLeft);
    Run(2);
    Key(13);
    ASSERT_EQ(Current(), &gCity);
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }));
  }
  // The square of the first protagonist with the biggest content the
  // screens can meet: the knight, the archer and the class-changed heroine
  // (艾希莉, the longest name a member carries) beside him, every bag full
  // with items of the longest names, the shared bag past one page, money of
  // eight digits.
  void ToFullSquare() {
    ToSquare(0);
    gCity.JoinIcon(kMia, 1, {-1, -1, -1});
    gCity.JoinIcon(kSage, 5, {-1, -1, -1});
    for (int32_t m = 0; m < gCity.GetIconCount(); ++m) {
      clIcon* icon = gCity.GetIcon(m);
      const int32_t fill[] = {kRingOfMight, kBoots, kAmulet, kGateKey, kLongSword, kMail, kStaff, kLeather, kHerb,
                              kRingOfMight, kBoots, kAmulet};
      for (int32_t item : fill)
        if (icon->GetItemCount() < 12) icon->AddItem(item);
    }
    for (int k = 0; k < 20; ++k) gScene.AddBagItem(k % 2 == 0 ? kRingOfMight : kGateKey);
    gScene.SetMoney(99999999);
  }
  void Choose(const std::string& row, clProcess* screen) {
    ChooseRow(row);
    ASSERT_TRUE(RunUntil([&] { return Current() == screen; }, 40));
    Run(5);
  }
  // The member index of this base record in the party.
  static int32_t MemberOf(int32_t base) {
    for (int32_t m = 0; m < gCity.GetIconCount(); ++m)
      if (gCity.GetIcon(m)->GetCharData()->GetData(attr::kBaseId) == base) return m;
    return -1;
  }
  // One more frame, then the fit check of its picture.
  screen_fit::Shot Shot(const std::string& name) {
    Run();
    screen_fit::Shot s = screen_fit::TakeShot();
    screen_fit::MaybeWritePng(s, "SampleScreensFit." + name);
    return s;
  }
  static void ExpectFits(const screen_fit::Shot& s) {
    for (const std::string& f : screen_fit::Faults(s, kColours)) ADD_FAILURE() << f;
  }
  // The holder marker frames holder k's portrait in the grid of three
  // columns at (425, 158) of the work image.
  static void ExpectGridMarker(const screen_fit::Shot& s, int32_t k) {
    const int x = 425 + 32 * (k % 3), y = 158 + 32 * (k / 3);
    const Box portrait{x, y, x + 31, y + 31};
    const Box marker = screen_fit::PixelsOf(s, kHolderMarker, kView);
    EXPECT_TRUE(screen_fit::Frames(marker, portrait, 8))
        << "the marker at " << marker.Str() << " frames the portrait at " << portrait.Str();
  }
  // From the full square, the screen of this row with its holder cursor on
  // the heroine (the longest name): her name shown, every text in its place,
  // the grid's marker on her.
  void HoldersOnTheHeroine(const char* row, clProcess* screen, const std::string& shot) {
    ToFullSquare();
    Choose(row, screen);
    const int32_t sage = MemberOf(kSage);
    for (int32_t k = 0; k < sage; ++k) Key(clKeyInput::kRight);
    const screen_fit::Shot holders = Shot(shot);
    ExpectShown(holders, "艾希莉");
    ExpectFits(holders);
    ExpectGridMarker(holders, sage);
  }
  static void ExpectShown(const screen_fit::Shot& s, const std::string& text) {
    EXPECT_NE(screen_fit::Find(s, text), nullptr) << "\"" << screen_fit::Readable(text) << "\" is drawn";
  }
  // Four slots: the first protagonist and the knight at the start, then
  // three times the longest party after the first battle.
  void SaveAll() {
    ToSquare(0);
    Choose("存檔", &gSave);
    Key(13);  // slot 1: the prologue, the protagonist and the knight
    Key(27);
    ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption; }, 40));
    gCity.JoinIcon(kMia, 1, {-1, -1, -1});
    gCity.JoinIcon(kSage, 5, {-1, -1, -1});
    gScene.SetMapNumber(-1);  // back from the first battle: the longest chapter name
    Choose("存檔", &gSave);
    for (int32_t slot = 1; slot < 4; ++slot) {
      Key(clKeyInput::kDown);
      Key(13);
    }
    Key(clKeyInput::kDown);
    ASSERT_EQ(gSave.GetCursor(), 0);
  }
  // The cursor frames its row's texts and no other row's, inside the list's
  // panel (the outermost gold lines).
  static void ExpectCursorOnRow(const screen_fit::Shot& s, int32_t row) {
    const Box cursor = screen_fit::PixelsOf(s, kSlotCursor, kView);
    ASSERT_FALSE(cursor.Empty());
    const Box panel = screen_fit::PixelsOf(s, Rgb15(29, 26, 18), kView);
    EXPECT_TRUE(panel.x0 < cursor.x0 && panel.y0 < cursor.y0 && cursor.x1 < panel.x1 && cursor.y1 < panel.y1)
        << "the cursor " << cursor.Str() << " inside the panel " << panel.Str();
    // Rows begin at y 60, 165, 274 and 383 of the work image.
    const int tops[4] = {60, 165, 274, 383};
    for (const screen_fit::Drawn& d : s.texts) {
      int r = 3;
      while (r > 0 && d.ink.y0 < tops[r]) --r;
      if (r == row) {
        EXPECT_TRUE(cursor.Holds(d.ink)) << "the cursor " << cursor.Str() << " holds \"" << screen_fit::Readable(d.what) << "\" at "
                                         << d.ink.Str();
      } else {
        EXPECT_FALSE(cursor.Meets(d.ink)) << "the cursor " << cursor.Str() << " meets \"" << screen_fit::Readable(d.what) << "\" of row "
                                          << r;
      }
    }
  }
};

}  // namespace townfit
