// Each person of the sample game shows one face: the small portraits of the
// member rows (buy and sell shops, item transfer, equipment, save list) and
// of the roster, the status page's portrait and the message window's, each
// taken from the drawn picture (texts, numbers and the mouse pointer left
// out) of the real engine on the built data set. A class change (the base
// record, attribute 6, becomes the new one's, as the class change sets it)
// leaves every face as it was, and no two persons share one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commands/status.h"
#include "fixtures/message_builder.h"
#include "fixtures/sample_map.h"
#include "town/sample_screens_fit.h"

namespace {

using Picture = std::vector<uint16_t>;

// The square of `size` pixels at (x, y) of the work image.
Picture Crop(const screen_fit::Shot& s, int x, int y, int size) {
  Picture p;
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) p.push_back(s.Bare(x + i, y + j));
  return p;
}

class SamplePortraits : public townfit::SampleScreensFit {
 protected:
  // The party: the first protagonist and the knight from the village's
  // opening, then the heroine and the archer.
  static constexpr int32_t kMembers = 4;
  static constexpr const char* kPersons[kMembers] = {"卡爾", "格雷", "艾希莉", "米亞"};

  void ClassChange(bool changed) {
    const int32_t karl = MemberOf(changed ? fx::kCastKarl : fx::kCastKarlPaladin);
    const int32_t ashley = MemberOf(changed ? fx::kCastAshley : fx::kCastAshleySage);
    ASSERT_GE(karl, 0);
    ASSERT_GE(ashley, 0);
    gCity.GetIcon(karl)->GetCharData()->SetData(attr::kBaseId, changed ? fx::kCastKarlPaladin : fx::kCastKarl);
    gCity.GetIcon(ashley)->GetCharData()->SetData(attr::kBaseId, changed ? fx::kCastAshleySage : fx::kCastAshley);
  }
  screen_fit::Shot Take(const std::string& name) {
    Run();
    screen_fit::Shot s = screen_fit::TakeShot();
    screen_fit::MaybeWritePng(s, "SamplePortraits." + name);
    return s;
  }
  // Out of the screen and through whatever the town says on the way back.
  void BackToSquare() {
    Key(27);
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }, 400));
  }
  // The faces of members 0-3 in every view reached from the square, by view.
  void Collect(std::map<std::string, std::vector<Picture>>& faces, const std::string& tag) {
    // The holders' marker goes to the shared bag, away from the members.
    Choose("商店", &gShopBuy);
    while (gShopBuy.GetHolder(gShopBuy.GetHolderCursor()) != -1) Key(clKeyInput::kRight);
    screen_fit::Shot s = Take("Buy" + tag);
    for (int k = 0; k < kMembers; ++k) faces["商店"].push_back(Crop(s, 368 + 32 * k, 371, 32));
    BackToSquare();

    // The first member's items chosen: no marker on the holders.
    Choose("賣出", &gShopSell);
    Key(13);
    s = Take("Sell" + tag);
    for (int k = 0; k < kMembers; ++k) faces["賣出"].push_back(Crop(s, 425 + 32 * (k % 3), 158 + 32 * (k / 3), 32));
    Key(27);
    BackToSquare();

    // Each pane's holders read while the other pane is active (the marker
    // is the active pane's).
    Choose("整理道具", &gItemTransfer);
    Key(32);
    s = Take("Transfer" + tag);
    for (int k = 0; k < kMembers; ++k)
      faces["整理道具 upper"].push_back(Crop(s, 106 + 32 * (k % 3), 97 + 32 * (k / 3), 32));
    Key(32);
    s = Take("Transfer" + tag + "Lower");
    for (int k = 0; k < kMembers; ++k)
      faces["整理道具 lower"].push_back(Crop(s, 530 + 32 * (k % 3), 337 + 32 * (k / 3), 32));
    BackToSquare();

    // The first member's items chosen: no marker on the holders.
    Choose("裝備", &gEquip);
    Key(13);
    s = Take("Equip" + tag);
    for (int k = 0; k < kMembers; ++k) faces["裝備"].push_back(Crop(s, 425 + 32 * (k % 3), 158 + 32 * (k / 3), 32));
    Key(27);  // back to the holders
    BackToSquare();

    // Slot 1 saved: its members' portraits on the first row.
    Choose("存檔", &gSave);
    Key(13);
    s = Take("Save" + tag);
    for (int k = 0; k < kMembers; ++k) faces["存檔"].push_back(Crop(s, 174 + 33 * k, 108, 32));
    BackToSquare();

    // The roster's marker on member 1, then on member 0; each member's
    // status page.
    Choose("隊伍", &gPartyView);
    const int places[kMembers][2] = {{279, 149}, {189, 94}, {369, 94}, {100, 41}};
    Key(clKeyInput::kDown);
    const screen_fit::Shot away = Take("Roster" + tag);
    Key(clKeyInput::kUp);
    s = Take("Roster" + tag + "0");
    for (int k = 0; k < kMembers; ++k)
      faces["隊伍"].push_back(Crop(k == 1 ? s : away, places[k][0] + 48, places[k][1] + 48, 32));
    for (int k = 0; k < kMembers; ++k) {
      while (gPartyView.GetCursor() != k) Key(clKeyInput::kDown);
      Key(13);
      ASSERT_TRUE(RunUntil([] { return Current() == &gStatus && gStatus.GetOpeningFrame() == 3; }, 40));
      s = Take("Status" + tag + std::to_string(k));
      faces["狀態"].push_back(Crop(s, 48, 48, 96));
      Key(27);
      ASSERT_TRUE(RunUntil([] { return Current() == &gPartyView; }, 40));
    }
    BackToSquare();
  }
  // The message window's portrait of each member as a battle line without
  // a face of its own shows it: the speaker's base record. Last, as the
  // window's own text replaces the town's.
  void CollectMessages(std::map<std::string, std::vector<Picture>>& faces, const std::string& tag) {
    const fx::Bytes text = fx::BuildMessageText({"好 CW"});
    ASSERT_TRUE(gMessage.LoadFrom(ByteSpan(text.data(), text.size())));
    for (int k = 0; k < kMembers; ++k) {
      gMessage.Show(0, &gCity);
      gMessage.LoadFace(gCity.GetIcon(k)->GetCharData()->GetData(attr::kBaseId), 0);
      ASSERT_TRUE(RunUntil([] { return Current() == &gMessage && gMessage.HasFace(); }, 40));
      const screen_fit::Shot s = Take("Message" + tag + std::to_string(k));
      faces["訊息"].push_back(Crop(s, 80, 264, 96));
    }
  }
};

TEST_F(SamplePortraits, EachPersonHasOneFace) {
  ToSquare(0);
  ASSERT_FALSE(HasFatalFailure());
  gCity.JoinIcon(fx::kCastAshley, 1, {-1, -1, -1});
  gCity.JoinIcon(fx::kCastMia, 1, {-1, -1, -1});
  const int32_t bases[kMembers] = {fx::kCastKarl, fx::kCastGray, fx::kCastAshley, fx::kCastMia};
  ASSERT_EQ(gCity.GetIconCount(), kMembers);
  for (int k = 0; k < kMembers; ++k) ASSERT_EQ(gCity.GetIcon(k)->GetCharData()->GetData(attr::kBaseId), bases[k]);

  std::map<std::string, std::vector<Picture>> before, after;
  Collect(before, "Before");
  ASSERT_FALSE(HasFatalFailure());
  ClassChange(true);
  Collect(after, "After");
  ASSERT_FALSE(HasFatalFailure());
  ClassChange(false);
  CollectMessages(before, "Before");
  ClassChange(true);
  CollectMessages(after, "After");
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_EQ(before.size(), 9u);
  for (const auto& [view, faces] : before) {
    SCOPED_TRACE(view);
    ASSERT_EQ(faces.size(), static_cast<size_t>(kMembers));
    ASSERT_EQ(after[view].size(), faces.size());
    for (int k = 0; k < kMembers; ++k) {
      EXPECT_TRUE(faces[k] == after[view][k]) << kPersons[k] << " shows another face after the class change";
      for (int j = 0; j < k; ++j)
        EXPECT_FALSE(faces[k] == faces[j]) << kPersons[k] << " and " << kPersons[j] << " share a face";
    }
  }
  // One small face for every person: the member rows' and the roster's.
  for (const auto& [view, faces] : before) {
    if (view == "狀態" || view == "訊息") continue;
    SCOPED_TRACE(view);
    for (int k = 0; k < kMembers; ++k)
      EXPECT_TRUE(faces[k] == before["隊伍"][k]) << kPersons[k] << "'s small face differs from the roster's";
  }
}

}  // namespace
