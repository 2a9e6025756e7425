// Play-through of an action that fells an enemy: the own unit walks, attacks
// and kills; the explosion shows over the victim, the drop lands in the
// unit's bag and the money rises; the panel lists loot, the level and the
// gains; the class change opens and the unit becomes the new class; the
// battle scene comes back with the unit done and its new portrait and name
// on the unit panel.
#include "commands/defeat_test_support.h"

namespace {

constexpr uint16_t kSquirePortrait = 0x0115, kPromotedPortrait = 0x022A;

// Portraits: frame k a 16 x 16 square, record 5 and 6 in their colours.
fx::Bytes Portraits() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  for (int32_t k = 0; k < 10; ++k) {
    const uint16_t colour = k == fx::kSquireBase ? kSquirePortrait
                            : k == fx::kPromotedBase ? kPromotedPortrait
                                                     : static_cast<uint16_t>(0x0001 + k);
    const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(colour))});
    b.AddSpriteFrame(sprite);
  }
  b.groups[0] = 10;
  return fx::BuildSf2(b);
}

class AfterActionPlaythrough : public aat::AfterActionWorld {
 protected:
  // a, the squire at level 4, at (1, 1) with a sword; b, an enemy of 5 HP
  // at (4, 1) dropping the salve and 40 gold pieces; c keeps the turn and e
  // keeps the enemies from all being defeated.
  void Build() {
    ASSERT_TRUE(gIcom.Attach(std::make_shared<const Bytes>(Portraits()), false));
    w.Put("Icon", "Icon005.sf2", fx::ColourIconBank(kSquirePortrait));
    w.Put("Icon", "Icon006.sf2", fx::ColourIconBank(kPromotedPortrait));
    fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
    a.base = fx::kSquireBase;
    a.level = 4;
    a.items = {fx::kSwordItem};
    a.weaponSlot = 0;
    a.attrs[attr::kBaseMove] = 3;
    a.strength = 20;
    a.agility = 400;  // hit rate 100
    b.base = fx::kGrowerBase;
    b.hp = 5;
    b.agility = 0;
    Place({"0 0 0 0 0 0", "0 a 0 0 b 0", "c 0 0 0 0 e"}, {a, b, bt::Unit('c', 1), bt::Unit('e', 3)});
    Icon(1)->SetDropItem(fx::kSalve);
    Icon(1)->SetDropMoney(40);
    gScene.SetMoney(100);
    CursorTo(1, 1);
    const int32_t damage = Attr(0, attr::kAttackPower) - Attr(1, attr::kDefencePower);
    // One blow fells b, whatever the variation takes off (up to a tenth).
    ASSERT_GE(damage - damage / 10, 5);
    // Base experience 500 of a level-1 target, shared by the level-4
    // attacker and raised by 30 percent: 500 / 4 x 130 / 100 = 162.
    w.h.ClearScreenJournal();
  }
  static uint16_t PortraitPixel() { return gScreen.GetPixel(83 + 4, gScene.GetPanelY() + 25 + 4); }
  // The unit panel's name line, wherever the name's length puts it.
  static bool PanelName(const std::string& big5) {
    for (int32_t x = 150; x <= 230; ++x)
      if (TextAt(x, gScene.GetPanelY() + 20, big5, 0x7FFF, true)) return true;
    return false;
  }
};

TEST_F(AfterActionPlaythrough, FixtureMap) {
  Build();
  ASSERT_FALSE(HasFatalFailure());
  // Enter on a, Right held to (3, 1), Enter, attack, Enter on b.
  w.h.Press(13);
  w.h.RunUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
  w.h.KeyDown(clKeyInput::kRight);
  w.h.RunUntil([] { return gCursor.GetX() > 2 * 48; }, 200);
  w.h.KeyUp(clKeyInput::kRight);
  w.h.RunUntil([] { return gCursor.GetX() % 48 == 0; }, 100);
  ASSERT_EQ(gCursor.GetX(), 3 * 48);
  w.h.Press(13);
  w.h.RunUntil([] { return Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; }, 200);
  w.h.Press(13);
  w.h.RunUntil([] { return Current() == &gTargetSelect && !gTargetSelect.IsGliding(); }, 100);
  ASSERT_EQ(gCursor.GetX(), 4 * 48);
  w.h.Press(13);

  // The explosion over b, who has left the map; the loot is in.
  w.h.RunUntil([] { return Current() == &gDefeat; }, 400);
  ASSERT_EQ(Current(), &gDefeat);
  w.h.RunFrames(1);
  EXPECT_FALSE(Present(1));
  EXPECT_EQ(TilePixel(1), fx::BoomColour(0));
  EXPECT_EQ(Bag(0), (std::vector<int32_t>{fx::kSwordItem, fx::kSalve}));
  EXPECT_EQ(gScene.GetMoney(), 140);

  // The panel: loot, level 4 to 5, the gains, the heal learned at 5.
  w.h.RunUntil([] { return Current() == &gLevelUp; }, 50);
  w.h.RunFrames(4);
  EXPECT_EQ(Attr(0, attr::kExp), 62);
  EXPECT_TRUE(TextAt(270, 196, "得到金錢:40"));
  EXPECT_TRUE(TextAt(270, 220, "得到道具:藥"));
  EXPECT_TRUE(TextAt(270, 244, "Level: 04->05"));
  EXPECT_TRUE(TextAt(270, 268, "MHP+5"));
  EXPECT_TRUE(TextAt(370, 268, "MMP+3"));
  EXPECT_TRUE(TextAt(270, 292, "Str+2"));
  EXPECT_TRUE(TextAt(370, 316, "Vit+1"));
  EXPECT_TRUE(TextAt(270, 376, "治療"));

  // A key closes it; the class change offers the knight and "不改變".
  w.h.Press(13);
  w.h.RunUntil([] { return Current() == &gClassChange; }, 5);
  ASSERT_EQ(Current(), &gClassChange);
  // The small map leaves the work image beyond it as the last frame drew it.
  gScreen.FillRect(0, 0, 0, gScreen.GetWidth(), gScreen.GetHeight());
  w.h.RunFrames(1);
  EXPECT_TRUE(TextAt(360, 180, "聖騎士", clClassChange::kSelectedColour));
  EXPECT_TRUE(TextAt(360, 280, "不改變"));
  w.h.Press(plat::kVkDown);
  w.h.RunFrames(1);
  EXPECT_TRUE(TextAt(360, 280, "不改變", clClassChange::kSelectedColour));
  w.h.Press(plat::kVkDown);  // round to the knight
  w.h.RunFrames(1);
  EXPECT_EQ(gClassChange.GetSelected(), 0);
  w.h.Press(13);

  w.h.RunUntil([] { return Current() == &gScene; }, 100);
  ASSERT_EQ(Current(), &gScene);
  EXPECT_EQ(Attr(0, attr::kBaseId), fx::kPromotedBase);
  EXPECT_EQ(Icon(0)->IsEnd(), 1);
  CursorTo(3, 1);
  gScreen.FillRect(0, 0, 0, gScreen.GetWidth(), gScreen.GetHeight());
  w.h.RunFrames(1);
  EXPECT_EQ(PortraitPixel(), kPromotedPortrait);
  EXPECT_TRUE(PanelName("聖騎士"));
  EXPECT_EQ(GetLogLine(0), "");
}

}  // namespace
