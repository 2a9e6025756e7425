// Play-through of an action that fells an enemy: the own unit walks, attacks
// and kills; the explosion shows over the victim, the drop lands in the
// unit's bag and the money rises; the panel lists loot, the level and the
// gains; the class change opens and the unit becomes the new class; the
// battle scene comes back with the unit done and its new portrait and name
// on the unit panel. Once on a small fixture map, once on the sample game's
// first map, where the first protagonist fells the goblins' leader.
#include <filesystem>
#include <memory>
#include <string>

#include "commands/defeat_test_support.h"
#include "data/flagmap.h"
#include "dialogue/message.h"
#include "engine/random.h"
#include "events/sceeve.h"
#include "fixtures/sample_map.h"
#include "town/city.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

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

class FixtureWorld : public aat::AfterActionWorld {
 public:
  void TestBody() override {}
  void Open() { SetUp(); }
  void Close() { TearDown(); }
  void Play();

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

void FixtureWorld::Play() {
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

// The sample game's first map with the first protagonist as town 7 sends him
// (level 1, the short sword and the leather armour), set down two tiles north
// of the goblins' leader, whose HP the test lowers to 1; 格雷 joins too and
// keeps the turn with the own side.
class SampleWorld {
 public:
  static constexpr int32_t kHero = 0;    // the first party slot
  static constexpr int32_t kLeader = 5;  // the goblins' leader at (20, 3)

  void Build() {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
    h = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
    ASSERT_TRUE(h->Start());
    h->MouseMove(320, 240);  // the pointer away from the scrolling edges
    // The opening event and the leader's last words have play-throughs of
    // their own; the fog drifts over the picture, so it is cleared.
    gBattleEntries.checkTurnEvent = nullptr;
    gCity.JoinIcon(fx::kCastKarl, 1, {0, 5, -1});
    gCity.JoinIcon(fx::kCastGray, 1, {18, 6, 11});
    ASSERT_TRUE(gScene.LoadMap(1, gCity)) << h->Log()[0];
    gFlagMap.SetFlag("雲霧", false);
    clIcon* leader = gScene.GetIcon(kLeader);
    ASSERT_EQ(leader->GetCharData()->GetData(attr::kBaseId), fx::kCastGoblinChief);
    ASSERT_EQ(leader->GetCharData()->GetData(attr::kLevel), 3);
    ASSERT_EQ(leader->GetX(), 20 * 48);
    ASSERT_EQ(leader->GetY(), 3 * 48);
    UnitRecord quiet = leader->GetRecord();
    quiet.eventKind = 0;
    leader->Init(leader->GetSpriteImage(), quiet);
    leader->GetCharData()->SetData(attr::kHP, 1);
    gScene.GetIcon(kHero)->SetPos(20 * 48, 1 * 48);
    gScene.SetCursor(20 * 48, 1 * 48);
    // Every draw comes out 0: the blow lands and every level's growth is
    // the gain alone.
    ScriptRandom(std::vector<int32_t>(4000, 0));
    h->RunFrames(3);
    ASSERT_EQ(Current(), &gScene);
    ClearLog();
  }
  static clProcess* Current() { return gEngine.GetProcess(); }
  static const clCharData* Hero() { return gScene.GetIcon(kHero)->GetCharData(); }
  static uint16_t PortraitPixel() { return gScreen.GetPixel(83 + 8, gScene.GetPanelY() + 25 + 8); }

  std::unique_ptr<qt::Harness> h;
};

// The text reader of the after-action screens.
struct Probe : aat::AfterActionWorld {
  using aat::AfterActionWorld::TextAt;
};

class AfterActionPlaythrough : public ::testing::Test {};

TEST_F(AfterActionPlaythrough, FixtureMap) {
  FixtureWorld f;
  f.Open();
  ASSERT_FALSE(HasFatalFailure());
  f.Play();
  f.Close();
}

TEST_F(AfterActionPlaythrough, SampleGame) {
  SampleWorld f;
  f.Build();
  ASSERT_FALSE(HasFatalFailure());
  qt::Harness& h = *f.h;
  const int32_t moneyBefore = gScene.GetMoney();
  const uint16_t squirePortrait = SampleWorld::PortraitPixel();

  // Enter on the hero; his word before his first action; Down to (20, 2),
  // where the leader is the only unit in his reach.
  h.Press(13);
  h.RunUntil([] { return SampleWorld::Current() == &gMessage && gMessage.IsPausing(); }, 100);
  ASSERT_EQ(SampleWorld::Current(), &gMessage);
  h.Press(13);
  h.RunUntil([] { return SampleWorld::Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 100);
  ASSERT_EQ(SampleWorld::Current(), &gMoveSelect);
  h.KeyDown(clKeyInput::kDown);
  h.RunUntil([] { return gCursor.GetY() > 1 * 48; }, 200);
  h.KeyUp(clKeyInput::kDown);
  h.RunUntil([] { return gCursor.GetY() % 48 == 0; }, 100);
  ASSERT_EQ(gCursor.GetY(), 2 * 48);
  h.Press(13);
  h.RunUntil([] { return SampleWorld::Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; }, 300);
  ASSERT_EQ(SampleWorld::Current(), &gCommandMenu);
  h.Press(13);  // attack
  h.RunUntil([] { return SampleWorld::Current() == &gTargetSelect && !gTargetSelect.IsGliding(); }, 100);
  ASSERT_EQ(gCursor.GetX(), 20 * 48);
  ASSERT_EQ(gCursor.GetY(), 3 * 48);
  h.Press(13);

  // The explosion over the leader, who has left the map; his amulet is in
  // the hero's bag and his purse of 120 in the money.
  h.RunUntil([] { return SampleWorld::Current() == &gDefeat; }, 3000);
  ASSERT_EQ(SampleWorld::Current(), &gDefeat);
  h.MouseMove(100, 400);  // the pointer off the texts read below
  h.RunFrames(2);
  EXPECT_EQ(gScene.GetIcon(SampleWorld::kLeader)->GetCharData()->GetData(attr::kPresent), 0);
  EXPECT_EQ(gDefeat.GetStep(), clDefeat::kExplode);
  bool exploding = false;
  for (const auto& e : h.DrawList()) exploding = exploding || e.object == &gDefeat;
  EXPECT_TRUE(exploding);
  const clIcon* hero = gScene.GetIcon(SampleWorld::kHero);
  ASSERT_NE(hero->GetSpriteData(), nullptr);
  const Bytes squireBank = *hero->GetSpriteData();
  ASSERT_EQ(hero->GetItemCount(), 3);
  EXPECT_EQ(hero->GetItem(2), 10);  // 護身符
  EXPECT_EQ(gScene.GetMoney(), moneyBefore + 120);

  // The panel. The leader at level 3 is worth 280 + 50 x 2 = 380, all of it
  // to the level-1 hero, raised by 30 percent: 494, four levels and 94 left.
  // Each level adds the gains (HP 5, MP 1, strength 2, magic 0, agility 1,
  // stamina 2); 雙重斬 comes at level 3.
  h.RunUntil([] { return SampleWorld::Current() == &gLevelUp; }, 200);
  ASSERT_EQ(SampleWorld::Current(), &gLevelUp);
  h.RunFrames(4);
  EXPECT_EQ(SampleWorld::Hero()->GetData(attr::kLevel), 5);
  EXPECT_EQ(SampleWorld::Hero()->GetData(attr::kExp), 94);
  EXPECT_TRUE(Probe::TextAt(270, 196, "得到金錢:120"));
  EXPECT_TRUE(Probe::TextAt(270, 220, "得到道具:護身符"));
  EXPECT_TRUE(Probe::TextAt(270, 244, "Level: 01->05"));
  EXPECT_TRUE(Probe::TextAt(270, 268, "MHP+20"));
  EXPECT_TRUE(Probe::TextAt(370, 268, "MMP+4"));
  EXPECT_TRUE(Probe::TextAt(270, 292, "Str+8"));
  EXPECT_TRUE(Probe::TextAt(370, 292, "Int+0"));
  EXPECT_TRUE(Probe::TextAt(270, 316, "Dex+4"));
  EXPECT_TRUE(Probe::TextAt(370, 316, "Vit+8"));
  EXPECT_TRUE(Probe::TextAt(290, 346, "習得魔法特技", 32767));
  EXPECT_TRUE(Probe::TextAt(270, 376, "雙重斬"));

  // A key closes it; level 5 is the class-change level: the paladin and
  // "不改變" (his own record). Down to it, Down round to the paladin, Enter.
  h.Press(13);
  h.RunUntil([] { return SampleWorld::Current() == &gClassChange; }, 5);
  ASSERT_EQ(SampleWorld::Current(), &gClassChange);
  gScreen.FillRect(0, 0, 0, gScreen.GetWidth(), gScreen.GetHeight());
  h.RunFrames(1);
  EXPECT_TRUE(Probe::TextAt(360, 180, "卡爾", clClassChange::kSelectedColour));
  EXPECT_TRUE(Probe::TextAt(360, 280, "不改變"));
  h.Press(plat::kVkDown);
  h.RunFrames(1);
  EXPECT_TRUE(Probe::TextAt(360, 280, "不改變", clClassChange::kSelectedColour));
  h.Press(plat::kVkDown);
  h.RunFrames(1);
  EXPECT_EQ(gClassChange.GetSelected(), 0);
  h.Press(13);

  // Back on the map: the hero is the paladin, done; his own portrait and
  // his name on the unit panel.
  h.RunUntil([] { return SampleWorld::Current() == &gScene; }, 300);
  ASSERT_EQ(SampleWorld::Current(), &gScene);
  EXPECT_EQ(SampleWorld::Hero()->GetData(attr::kBaseId), fx::kCastKarlPaladin);
  EXPECT_EQ(hero->IsEnd(), 1);
  gScene.SetCursor(hero->GetX(), hero->GetY());
  gScreen.FillRect(0, 0, 0, gScreen.GetWidth(), gScreen.GetHeight());
  h.RunFrames(2);
  EXPECT_EQ(SampleWorld::PortraitPixel(), squirePortrait);  // a class change keeps the person's face
  ASSERT_NE(hero->GetSpriteData(), nullptr);
  EXPECT_NE(*hero->GetSpriteData(), squireBank);  // the paladin's unit bank
  bool named = false;
  for (int32_t x = 150; x <= 230 && !named; ++x)
    named = Probe::TextAt(x, gScene.GetPanelY() + 20, "卡爾", 0x7FFF, true);
  EXPECT_TRUE(named);
  EXPECT_EQ(GetLogLine(0), "");
}

}  // namespace
