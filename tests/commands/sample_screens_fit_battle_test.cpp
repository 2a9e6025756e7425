// The sample game's battle screens hold their texts: on the built game,
// with the longest names of the cast ("卡爾．范恩斯", "艾希莉．德溫"), the
// longest item and skill names and the fullest loot panel, no text or
// number crosses a border line, meets another or leaves its panel, the
// options' row cursor frames its row's label, the class change's markers
// keep clear of the names, the status pages other than 能 hide its
// figures' labels while the tabs show whole, and the rows of the skill,
// item-use and exchange windows keep their texts' bodies apart. Where texts are drawn comes
// from the screens' own rules; the pictures are read as drawn (see
// screen_fit_check.h). QIR_TEST_PNG=1 writes each screen as shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/entry_points.h"
#include "battle/scene.h"
#include "commands/class_change.h"
#include "commands/defeat.h"
#include "commands/goalview.h"
#include "commands/item_trade.h"
#include "commands/item_use.h"
#include "commands/level_up.h"
#include "commands/option.h"
#include "commands/popmsg.h"
#include "commands/screen_fit_check.h"
#include "commands/skill_menu.h"
#include "commands/status.h"
#include "commands/system_menu.h"
#include "commands/target_select.h"
#include "data/chardata.h"
#include "data/flagmap.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/random.h"
#include "fixtures/sample_map.h"
#include "harness.h"
#include "png_writer.h"
#include "town/city.h"
#include "town/sample_screens_fit.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {
namespace battlefit {

using screenfit::Anchor;
using screenfit::Box;
using screenfit::Item;
using screenfit::Picture;

constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }
// The frames' border colour and the ink of the labels painted into them.
const std::set<uint16_t> kBorders = {Rgb(28, 26, 18), Rgb(29, 26, 18)};
const std::set<uint16_t> kLabelInk = {Rgb(30, 27, 14)};
constexpr int kTextLine = 26;
constexpr int32_t kHero = 0, kHeroine = 1, kGoblinLeader = 5;
// Items: the long sword, the amulet, the boots of the wind, the ring of
// strength, the gate key and a herb.
constexpr int32_t kSword = 1, kAmulet = 10, kBoots = 9, kRing = 8, kKey = 19, kHerb = 11;

clProcess* Now() { return gEngine.GetProcess(); }

class Screens {
 public:
  void Build(int32_t heroLevel) {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
    h = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
    ASSERT_TRUE(h->Start());
    h->MouseMove(320, 240);
    gBattleEntries.checkTurnEvent = nullptr;  // no opening dialogue
    gCity.JoinIcon(fx::kCastRyan, heroLevel, {kSword, kBoots, kRing});
    gCity.JoinIcon(fx::kCastLisa, 10, {kKey, kHerb, -1});
    ASSERT_TRUE(gScene.LoadMap(1, gCity)) << h->Log()[0];
    gFlagMap.SetFlag("雲霧", false);
    ScriptRandom(std::vector<int32_t>(4000, 0));
    h->RunFrames(3);
    ASSERT_EQ(Now(), &gScene);
    ClearLog();
  }
  // The draw list of the frame just run.
  std::vector<clProcess*> List() const {
    std::vector<clProcess*> out;
    for (const auto& e : h->DrawList()) out.push_back(const_cast<clProcess*>(static_cast<const clProcess*>(e.object)));
    return out;
  }
  screenfit::Renders Take(const std::string& name) const {
    screenfit::Renders r = screenfit::Render(List());
    const char* png = std::getenv("QIR_TEST_PNG");
    if (png != nullptr && std::string(png) == "1") {
      std::filesystem::create_directories(QIR_TEST_OUTPUT_DIR);
      qt::WritePng16(std::string(QIR_TEST_OUTPUT_DIR) + "/fit_" + name + ".png", r.full.px.data(), 640, 480, 640, false);
    }
    return r;
  }
  void CursorOn(int32_t tx, int32_t ty) {
    gScene.SetCursor(tx * 48, ty * 48);
    h->RunFrames(2);
  }
  // The system menu over an empty tile beside the hero, fully open.
  void OpenMenu() {
    const clIcon* hero = gScene.GetIcon(kHero);
    const int32_t hx = hero->GetX() / 48, hy = hero->GetY() / 48;
    for (int32_t dx = 1; dx < 6; ++dx)
      if (gScene.GetIconAt((hx + dx) * 48, hy * 48) < 0) {
        CursorOn(hx + dx, hy);
        break;
      }
    h->Press(13);
    ASSERT_EQ(Now(), &gSystemMenu);
    h->RunFrames(8);
  }

  std::unique_ptr<qt::Harness> h;
};

// Texts, numbers and labels of one screen, named by the anchors.
// Texts are cut into lines at their anchors' tops.
std::vector<Item> Texts(const screenfit::Renders& r, const std::vector<Anchor>& anchors) {
  std::vector<int> tops;
  for (const Anchor& a : anchors) tops.push_back(a.y);
  return screenfit::Name(screenfit::Groups(screenfit::Differ(r.full, r.noText), 22, tops), anchors, "text");
}
std::vector<Item> Numbers(const screenfit::Renders& r, const std::vector<Anchor>& anchors) {
  return screenfit::Name(screenfit::Groups(screenfit::Differ(r.noText, r.bare), 6), anchors, "number");
}
std::vector<Item> Labels(const Picture& bare) {
  return screenfit::Name(screenfit::Groups(screenfit::OfColour(bare, kLabelInk), 10), {}, "label");
}
std::string Names(const std::vector<Item>& items) {
  std::string s;
  for (const Item& i : items) s += i.name + "\n";
  return s;
}
std::vector<Item> Both(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------- the cases

// The suite's fixture is the town cases' (one fixture a suite); these cases
// build their own battle with a Screens of their own.
using townfit::SampleScreensFit;

TEST_F(SampleScreensFit, BattleCountsWindow) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  s.OpenMenu();
  ASSERT_FALSE(HasFatalFailure());
  const screenfit::Renders r = s.Take("counts");
  // The turn, the counts of camps 2, 3 and 1, the money (view pixels).
  const std::vector<Anchor> at = {{"turn", 547, 332}, {"allies", 547, 356}, {"enemies", 547, 380},
                                  {"own units", 547, 402}, {"money", 514, 435}};
  const std::vector<Item> numbers = Numbers(r, at), labels = Labels(r.bare);
  ASSERT_EQ(numbers.size(), 5u);
  EXPECT_EQ(labels.size(), 5u) << "a label for each";
  EXPECT_EQ(screenfit::Join(screenfit::Check(Both(numbers, labels), screenfit::BorderLines(r.bare, kBorders), kTextLine)), "");
  // Each number has one label on its line, before it.
  for (const Item& n : numbers) {
    int beside = 0;
    for (const Item& l : labels)
      if (l.box.y0 <= n.box.y1 && n.box.y0 <= l.box.y1) {
        ++beside;
        EXPECT_LT(l.box.x1, n.box.x0) << n.name << ": its label stands after it";
      }
    EXPECT_EQ(beside, 1) << n.name << " stands beside " << beside << " labels";
  }
}

TEST_F(SampleScreensFit, UnitPanel) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  for (int32_t unit : {kHero, kHeroine}) {
    const clIcon* u = gScene.GetIcon(unit);
    // The cursor low in the view puts the panel at the top, high at the bottom.
    std::set<int32_t> places;
    for (int round = 0; round < 2; ++round) {
      s.CursorOn(u->GetX() / 48, u->GetY() / 48);
      const int32_t panelY = gScene.GetPanelY() - 48;
      places.insert(panelY);
      SCOPED_TRACE("unit " + std::to_string(unit) + ", panel at view y " + std::to_string(panelY));
      const screenfit::Renders r = s.Take("unit_panel_" + std::to_string(unit) + "_" + std::to_string(round));
      const std::vector<Item> texts = Texts(r, {{unit == kHero ? "the hero's name" : "the heroine's name", 130, panelY + 20}});
      const std::vector<Item> numbers =
          Numbers(r, {{"level", 166, panelY + 53}, {"HP", 157, panelY + 75}, {"maximum HP", 205, panelY + 75},
                      {"MP", 164, panelY + 97}, {"maximum MP", 210, panelY + 97}});
      ASSERT_EQ(texts.size(), 1u) << "the name";
      ASSERT_EQ(numbers.size(), 5u) << "level, HP and MP with their maximums";
      // Each number's label (等級, 生命, 法力) in small type before it.
      const std::vector<Item> labels = Labels(r.bare);
      EXPECT_EQ(labels.size(), 3u);
      EXPECT_EQ(screenfit::Join(screenfit::Check(Both(Both(texts, numbers), labels),
                                                 screenfit::BorderLines(r.bare, kBorders), kTextLine)),
                "");
      // Scroll the unit to the other half of the view for the second round.
      if (round == 0) {
        const bool top = gScene.GetPanelY() == 48;
        gScene.SetViewPos(gScene.GetViewX(), top ? std::max(0, u->GetY() - 48) : std::max(0, u->GetY() - 380));
        s.h->RunFrames(2);
      }
    }
    EXPECT_EQ(places, (std::set<int32_t>{0, 340})) << "the panel at the top and at the bottom of the view";
  }
}

TEST_F(SampleScreensFit, BattleOptions) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  s.OpenMenu();
  ASSERT_FALSE(HasFatalFailure());
  for (int k = 0; k < 4; ++k) s.h->Press(clKeyInput::kDown);
  s.h->Press(13);
  ASSERT_LT(s.h->RunUntil([] { return Now() == &gOption && gOption.GetOpeningFrame() == 3; }, 40), 40);
  // Each row selected in turn, its cursor grown; the last frame draws no
  // map (frozen), so that the pictures differ by the cursor alone.
  std::vector<Picture> bare;
  for (int32_t row = 0; row < 6; ++row) {
    ASSERT_EQ(gOption.GetRow(), row);
    s.h->RunFrames(4);
    gScene.Freeze();
    s.h->RunFrames(1);
    bare.push_back(s.Take("options_row" + std::to_string(row)).bare);
    s.h->Press(clKeyInput::kDown);
  }
  const char* const names[6] = {"music", "sound", "fog", "frame skipping", "speed", "trail"};
  const std::vector<Item> labels = Labels(bare[0]);
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(screenfit::Join(screenfit::Check(labels, screenfit::BorderLines(bare[0], kBorders), kTextLine)), "");
  for (int32_t row = 0; row < 6; ++row) {
    // The row's cursor: what differs from both rows two and four further on.
    const screenfit::Mask a = screenfit::Differ(bare[row], bare[(row + 2) % 6]);
    const screenfit::Mask b = screenfit::Differ(bare[row], bare[(row + 4) % 6]);
    Box cursor;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (a[static_cast<size_t>(y) * 640 + x] && b[static_cast<size_t>(y) * 640 + x]) cursor.Add(x, y);
    ASSERT_FALSE(cursor.Empty()) << names[row];
    const Box inner{cursor.x0 + 2, cursor.y0 + 2, cursor.x1 - 2, cursor.y1 - 2};
    int framed = 0;
    for (const Item& l : labels)
      if (inner.Contains(l.box)) ++framed;
    EXPECT_EQ(framed, 1) << "the cursor " << screenfit::Show(cursor) << " of row " << names[row]
                         << " should frame its label, the only one";
  }
}

// Page 0 and the others: the figures' labels of page 0 are hidden on the
// other pages, and what all pages share (the tabs, level and experience)
// shows whole on each.
class StatusPages {
 public:
  explicit StatusPages(Screens& s) : s_(s) {}
  void Run(int32_t unit, const std::vector<std::vector<Anchor>>& anchors) {
    const clIcon* u = gScene.GetIcon(unit);
    s_.CursorOn(u->GetX() / 48, u->GetY() / 48);
    s_.h->RClick(u->GetX() + 24 - gScene.GetViewX(), u->GetY() + 24 - gScene.GetViewY());
    ASSERT_LT(s_.h->RunUntil([] { return Now() == &gStatus && gStatus.GetOpeningFrame() == 3; }, 40), 40);
    std::vector<screenfit::Renders> shots;
    for (int32_t page = 0; page < 4; ++page) {
      ASSERT_EQ(gStatus.GetPage(), page);
      s_.h->RunFrames(2);
      shots.push_back(s_.Take("status_" + std::to_string(unit) + "_" + std::to_string(page)));
      const screenfit::Renders& r = shots.back();
      SCOPED_TRACE("unit " + std::to_string(unit) + ", page " + std::to_string(page));
      const std::vector<Item> items = Both(Both(Texts(r, anchors[page]), Numbers(r, {})), Labels(r.bare));
      EXPECT_EQ(screenfit::Join(screenfit::Check(items, screenfit::BorderLines(r.bare, kBorders), kTextLine)), "");
      s_.h->Press(clKeyInput::kRight);
    }
    // Page 0's labels: those of its own figures (a label with a figure of
    // page 0 alone just after it on its line) and the shared ones.
    const std::vector<Item> labels = Labels(shots[0].bare), numbers = Numbers(shots[0], {});
    std::vector<std::vector<Item>> others;
    for (int32_t page = 1; page < 4; ++page) others.push_back(Numbers(shots[page], {}));
    for (const Item& l : labels) {
      bool figure = false;
      for (const Item& n : numbers) {
        bool alone = true;
        for (const std::vector<Item>& other : others)
          for (const Item& m : other)
            alone = alone && !(m.box.x0 == n.box.x0 && m.box.y0 == n.box.y0 && m.box.x1 == n.box.x1 && m.box.y1 == n.box.y1);
        figure = figure || (alone && l.box.y0 <= n.box.y1 && n.box.y0 <= l.box.y1 && l.box.x1 < n.box.x0 &&
                            n.box.x0 - l.box.x1 < 80);
      }
      for (int32_t page = 1; page < 4; ++page) {
        int same = 0, all = 0;
        for (int y = l.box.y0; y <= l.box.y1; ++y)
          for (int x = l.box.x0; x <= l.box.x1; ++x) {
            if (!kLabelInk.count(shots[0].bare.At(x, y))) continue;
            ++all;
            same += shots[page].bare.At(x, y) == shots[0].bare.At(x, y);
          }
        // Another label may stand where a hidden one stood: hidden is
        // less than a quarter of its pixels left.
        if (figure) {
          EXPECT_LT(4 * same, all) << l.name << " of page 0 shows on page " << page;
        } else {
          EXPECT_EQ(same, all) << l.name << " shared by every page is covered on page " << page;
        }
      }
    }
  }

 private:
  Screens& s_;
};

TEST_F(SampleScreensFit, StatusPages) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  // The hero with the longest item names; items from (334, 102) down, skills
  // at (310, 102) down (view pixels).
  clIcon* hero = gScene.GetIcon(kHero);
  hero->AddItem(kAmulet);
  hero->AddItem(kKey);
  hero->AddItem(kHerb);
  auto rows = [](int x, int n) {
    std::vector<Anchor> a;
    for (int i = 0; i < n; ++i) a.push_back({"row " + std::to_string(i), x, 102 + 27 * i});
    return a;
  };
  StatusPages pages(s);
  pages.Run(kHero, {{}, rows(334, 6), rows(310, 2), rows(310, 0)});
  ASSERT_FALSE(HasFatalFailure());
  s.h->Press(27);
  ASSERT_LT(s.h->RunUntil([] { return Now() == &gScene; }, 40), 40);
  pages.Run(kHeroine, {{}, rows(334, 2), rows(310, 0), rows(310, 4)});
}

// The loot and level-up panel after the goblins' leader falls to the hero.
class LevelUpPanel {
 public:
  // The panel's lines (view pixels): y = 132 (180 less the margin); money
  // at y + 16 and y + 24; each item at y + 16 and y + 24; the level at
  // y + 16, the gains at y + 40, 64 and 88 in two columns, the heading at
  // (242, y + 118) and each skill at y + 148.
  static std::vector<Anchor> Lines(bool money, int items, int skills) {
    std::vector<Anchor> a;
    int y = 132;
    if (money) {
      a.push_back({"money received", 222, 148});
      y = 156;
    }
    for (int i = 0; i < items; ++i, y += 24) a.push_back({"item received", 222, y + 16});
    a.push_back({"Level", 222, y + 16});
    a.push_back({"MHP", 222, y + 40});
    a.push_back({"MMP", 322, y + 40});
    a.push_back({"Str", 222, y + 64});
    a.push_back({"Int", 322, y + 64});
    a.push_back({"Dex", 222, y + 88});
    a.push_back({"Vit", 322, y + 88});
    if (skills > 0) a.push_back({"skills learned", 242, y + 118});
    for (int i = 0; i < skills; ++i) a.push_back({"skill " + std::to_string(i), 222, y + 148 + 24 * i});
    return a;
  }
  static std::vector<Item> Shown(Screens& s, const std::string& name, const std::vector<Anchor>& anchors,
                                 std::vector<screenfit::Box>* lines) {
    // The experience rising over the hero is gone before the panel is read.
    EXPECT_LT(s.h->RunUntil([] { return Now() == &gLevelUp && gLevelUp.GetOpeningFrame() == 3; }, 200), 200);
    s.h->RunFrames(60);
    EXPECT_EQ(Now(), &gLevelUp);
    const screenfit::Renders r = s.Take(name);
    *lines = screenfit::BorderLines(r.bare, kBorders);
    return Both(Texts(r, anchors), Numbers(r, {}));
  }
};

TEST_F(SampleScreensFit, LevelUpPanelWithLootAndSkill) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  clIcon* leader = gScene.GetIcon(kGoblinLeader);
  ASSERT_EQ(leader->GetCharData()->GetData(attr::kBaseId), fx::kCastGoblinChief);
  UnitRecord quiet = leader->GetRecord();
  quiet.eventKind = 0;
  leader->Init(leader->GetSpriteImage(), quiet);
  leader->GetCharData()->SetData(attr::kHP, 0);
  gDefeat.Start(kHero, kHero, 100, &gScene);
  std::vector<Box> lines;
  const std::vector<Item> texts = LevelUpPanel::Shown(s, "level_up_full", LevelUpPanel::Lines(true, 1, 1), &lines);
  ASSERT_GT(gDefeat.GetMoney(), 0);
  ASSERT_EQ(gDefeat.GetItemCount(), 1);
  ASSERT_EQ(gScene.GetIcon(kHero)->GetCharData()->GetData(attr::kLevel), 3);
  // Money, item, level, MHP/MMP, Str/Int, Dex/Vit, the heading, 雙重斬.
  EXPECT_EQ(texts.size(), 11u) << Names(texts);
  EXPECT_EQ(screenfit::Join(screenfit::Check(texts, lines, kTextLine)), "");
}

TEST_F(SampleScreensFit, LevelUpPanelWithLevelAlone) {
  Screens s;
  s.Build(3);
  ASSERT_FALSE(HasFatalFailure());
  gDefeat.Start(kHero, kHero, 100, &gScene);
  std::vector<Box> lines;
  const std::vector<Item> texts = LevelUpPanel::Shown(s, "level_up_alone", LevelUpPanel::Lines(false, 0, 0), &lines);
  ASSERT_EQ(gDefeat.GetMoney(), 0);
  // Level, MHP/MMP, Str/Int, Dex/Vit.
  ASSERT_EQ(texts.size(), 7u) << Names(texts);
  EXPECT_EQ(screenfit::Join(screenfit::Check(texts, lines, kTextLine)), "");
  // The texts fill a fair part of their panel: the box of the four lines
  // against the panel's inside (the nearest border lines round them).
  Box all;
  for (const Item& t : texts) all.Add(t.box);
  const int cx = (all.x0 + all.x1) / 2, cy = (all.y0 + all.y1) / 2;
  Box panel{0, 0, 639, 479};
  for (const Box& l : lines) {
    if (l.y0 <= cy && cy <= l.y1 && l.x1 < all.x0) panel.x0 = std::max(panel.x0, l.x1 + 1);
    if (l.y0 <= cy && cy <= l.y1 && l.x0 > all.x1) panel.x1 = std::min(panel.x1, l.x0 - 1);
    if (l.x0 <= cx && cx <= l.x1 && l.y1 < all.y0) panel.y0 = std::max(panel.y0, l.y1 + 1);
    if (l.x0 <= cx && cx <= l.x1 && l.y0 > all.y1) panel.y1 = std::min(panel.y1, l.y0 - 1);
  }
  const double share = double(all.W()) * all.H() / (double(panel.W()) * panel.H());
  EXPECT_GE(share, 0.3) << "texts " << screenfit::Show(all) << " in the panel " << screenfit::Show(panel);
}

TEST_F(SampleScreensFit, ClassChange) {
  Screens s;
  s.Build(5);
  ASSERT_FALSE(HasFatalFailure());
  for (int32_t unit : {kHero, kHeroine}) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    gClassChange.Open(unit, &gScene);
    ASSERT_EQ(Now(), &gClassChange);
    // Both rows selected in turn (the pointer over each).
    for (int32_t row = 0; row < 2; ++row) {
      s.h->MouseMove(300, 80 + 100 * row + 50);
      s.h->RunFrames(3);
      const screenfit::Renders r = s.Take("class_change_" + std::to_string(unit) + "_" + std::to_string(row));
      // The candidates' names at (312, 132 + 100 i) (view pixels).
      const std::vector<Item> texts = Texts(r, {{"the new class", 312, 132}, {"no change", 312, 232}});
      ASSERT_EQ(texts.size(), 2u) << Names(texts);
      EXPECT_EQ(screenfit::Join(screenfit::Check(texts, screenfit::BorderLines(r.bare, kBorders), kTextLine)), "");
      // The row's two markers (the third interface bank's) through their
      // twelve frames of bouncing: a pixel clear of the names all along.
      for (int phase = 0; phase < 12; ++phase) {
        s.h->RunFrames(1);
        const std::vector<clProcess*> list = s.List();
        const Picture shown = screenfit::DrawListPicture(list);
        const clAni bank = gWbar[2];
        gWbar[2] = clAni();
        const Picture unmarked = screenfit::DrawListPicture(list);
        gWbar[2] = bank;
        const std::vector<Box> marks = screenfit::Groups(screenfit::Differ(shown, unmarked), 4);
        ASSERT_EQ(marks.size(), 2u) << "row " << row << ", frame " << phase;
        for (const Box& m : marks)
          for (const Item& t : texts)
            EXPECT_FALSE(m.Meets(t.box, 1)) << "the marker " << screenfit::Show(m) << " touches " << t.name
                                             << " (frame " << phase << ")";
      }
    }
    s.h->Press(27);
    s.h->Press(clKeyInput::kDown);
    s.h->Press(13);
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gScene; }, 40), 40);
  }
}

TEST_F(SampleScreensFit, GoalWindow) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  gGoalView.Open();
  ASSERT_LT(s.h->RunUntil([] { return Now() == &gGoalView && gGoalView.GetOpeningFrame() == 3; }, 40), 40);
  s.h->RunFrames(2);
  const screenfit::Renders r = s.Take("goal");
  // The victory text at (112, 112) and the defeat text at (112, 312), lines 36 apart.
  const std::vector<Item> items = Both(Texts(r, {{"victory", 112, 112}, {"defeat", 112, 312}}), Labels(r.bare));
  EXPECT_EQ(screenfit::Join(screenfit::Check(items, screenfit::BorderLines(r.bare, kBorders), kTextLine)), "")
      << Names(items);
}

// The popup of a chest opened by waiting on it: one line from view x 302
// less 6 per byte of it, at y 232.
TEST_F(SampleScreensFit, ChestPopup) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  const std::string lines[] = {"得到:力量戒指", "得到:城門鑰匙", "得到:500G"};
  for (const std::string& line : lines) {
    gPopMsg.Show(line.c_str(), "");
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gPopMsg; }, 5), 5);
    s.h->RunFrames(5);
    const screenfit::Renders r = s.Take("popup_" + std::to_string(line.size()));
    const int x = 302 - 6 * static_cast<int>(line.size());
    const std::vector<Item> texts = Texts(r, {{"a line of " + std::to_string(line.size()) + " bytes", x, 232}});
    ASSERT_EQ(texts.size(), 1u) << Names(texts);
    EXPECT_EQ(screenfit::Join(screenfit::Check(texts, screenfit::BorderLines(r.bare, kBorders), kTextLine)), "");
    s.h->Press(13);
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gScene; }, 10), 10);
  }
}

// The list windows' labels ("法術", "道具", "交出" ...) are painted in a
// grey of their own.
const std::set<uint16_t> kListLabelInk = {Rgb(24, 24, 28)};
std::vector<Item> ListLabels(const Picture& bare) {
  return screenfit::Name(screenfit::Groups(screenfit::OfColour(bare, kListLabelInk), 10), {}, "label");
}
// The texts' bodies, without the outline (colour 1, the message log's style
// that the draw pass leaves) that glyphs share with a neighbouring line: rows
// of a list whose bodies touch join into one text taller than a line.
std::vector<Item> Bodies(const screenfit::Renders& r, const std::vector<Anchor>& anchors) {
  screenfit::Mask m = screenfit::Differ(r.full, r.noText);
  for (size_t i = 0; i < m.size(); ++i) m[i] = m[i] && r.full.px[i] != 1;
  return screenfit::Name(screenfit::Groups(m, 22), anchors, "text");
}
// One list window fully open: every text, number and label inside its
// panel, none crossing a line or another.
void ExpectListFits(Screens& s, const std::string& name, const std::vector<Anchor>& anchors, size_t texts) {
  s.h->RunFrames(3);
  const screenfit::Renders r = s.Take(name);
  const std::vector<Item> found = Bodies(r, anchors);
  EXPECT_EQ(found.size(), texts) << Names(found);
  const std::vector<Item> items = Both(Both(found, Numbers(r, {})), ListLabels(r.bare));
  EXPECT_EQ(screenfit::Join(screenfit::Check(items, screenfit::BorderLines(r.bare, kBorders), kTextLine)), "")
      << Names(items);
}

// The skill window's rows lie 22 pixels apart: their names (view (190,
// 47 + 22 r)) must keep apart, with the cost and its mark beside them and
// the selected skill's two texts at (50, 380) and (50, 416).
TEST_F(SampleScreensFit, SkillWindow) {
  Screens s;
  s.Build(8);
  ASSERT_FALSE(HasFatalFailure());
  // The heroine's four spells (kind 0) and the hero's two feats (kind 1).
  const struct {
    int32_t unit, kind, rows;
  } lists[] = {{kHeroine, 0, 4}, {kHero, 1, 2}};
  for (const auto& l : lists) {
    SCOPED_TRACE("unit " + std::to_string(l.unit) + ", list " + std::to_string(l.kind));
    ASSERT_TRUE(gSkillMenu.Open(l.unit, 0, l.kind));
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gSkillMenu && gSkillMenu.GetOpeningFrame() == 3; }, 40), 40);
    ASSERT_EQ(gSkillMenu.GetCount(), l.rows);
    std::vector<Anchor> at = {{"description", 50, 380}, {"note", 50, 416}};
    for (int32_t r = 0; r < l.rows; ++r) at.push_back({"skill row " + std::to_string(r), 190, 47 + 22 * r});
    ExpectListFits(s, "skills_" + std::to_string(l.unit), at, static_cast<size_t>(l.rows) + 2);
    s.h->Press(27);
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gScene; }, 40), 40);
  }
}

// The item-use window with the hero's longest item names in its two
// columns (names at view (205 + 165 (r mod 2), 102 + 26 (r / 2))) and the
// selected item's two texts at (50, 380) and (50, 416).
TEST_F(SampleScreensFit, ItemUseWindow) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  clIcon* hero = gScene.GetIcon(kHero);
  for (int32_t item : {kAmulet, kKey, kHerb}) hero->AddItem(item);
  ASSERT_TRUE(gItemUse.Open(kHero, 0));
  ASSERT_LT(s.h->RunUntil([] { return Now() == &gItemUse && gItemUse.GetOpeningFrame() == 3; }, 40), 40);
  const int32_t rows = gItemUse.GetCount();
  ASSERT_GE(rows, 5);
  // The last row is the herb, whose text 2 is empty.
  for (int32_t k = 0; k < rows - 1; ++k) s.h->Press(clKeyInput::kRight);
  std::vector<Anchor> at = {{"text 1", 50, 380}};
  for (int32_t r = 0; r < rows; ++r) at.push_back({"item row " + std::to_string(r), 205 + 165 * (r % 2), 102 + 26 * (r / 2)});
  ExpectListFits(s, "item_use", at, static_cast<size_t>(rows) + 1);
}

// The exchange between the hero and the heroine: both names (view (100, 72)
// and (426, 72)) and both lists (names at x 106 and 432, y 137 + 25 r), the
// hero's with six of the longest item names.
TEST_F(SampleScreensFit, ItemExchangeWindow) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  clIcon* hero = gScene.GetIcon(kHero);
  for (int32_t item : {kAmulet, kKey, kHerb}) hero->AddItem(item);
  for (const bool heroGives : {true, false}) {
    SCOPED_TRACE(heroGives ? "the hero gives" : "the heroine gives");
    gEngine.SetProcess(&gTargetSelect);
    TargetRequest request;
    request.actor = heroGives ? kHero : kHeroine;
    request.pathLength = 1;
    request.path[0] = heroGives ? kHeroine : kHero;
    request.requester = &gItemTrade;
    gItemTrade.OnTargetChosen(request);
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gItemTrade && gItemTrade.GetOpeningFrame() == 3; }, 40), 40);
    std::vector<Anchor> at = {{"giver's name", 100, 72}, {"receiver's name", 426, 72}};
    size_t texts = 2;
    for (int32_t side = 0; side < 2; ++side)
      for (int32_t r = 0; r < gItemTrade.GetSideCount(side); ++r, ++texts)
        at.push_back({(side == 0 ? "giver's row " : "receiver's row ") + std::to_string(r), side == 0 ? 106 : 432, 137 + 25 * r});
    ExpectListFits(s, heroGives ? "exchange_hero" : "exchange_heroine", at, texts);
    s.h->Press(27);
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gTargetSelect; }, 40), 40);
    gEngine.SetProcess(&gScene);
    s.h->RunFrames(2);
  }
}

}  // namespace battlefit
}  // namespace
