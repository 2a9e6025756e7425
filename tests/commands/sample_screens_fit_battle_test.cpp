// The sample game's battle screens hold their texts: on the built game,
// with the longest names of the cast ("卡爾．范恩斯", "艾希莉．德溫"), the
// longest item and skill names and the fullest loot panel, no text or
// number crosses a border line, meets another or leaves its panel, the
// options' row cursor frames its row's label, the class change's markers
// keep clear of the names, the status pages other than 能 hide its
// figures' labels while the tabs show whole, and the rows of the skill,
// item-use and exchange windows keep apart. Each text and number is known
// by the drawing call that drew it (the screen-fit check, screen_fit.h);
// QIR_TEST_PNG=1 writes each screen as shown.
#include <gtest/gtest.h>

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
#include "screen_fit.h"
#include "town/city.h"
#include "town/sample_screens_fit.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {
namespace battlefit {

using screen_fit::Box;
using screen_fit::Drawn;

constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }
// The frames' border colour and the ink of the labels painted into them;
// the list windows' labels ("法術", "道具", "交出" ...) in a grey of their own.
const std::vector<uint16_t> kBorders = {Rgb(28, 26, 18), Rgb(29, 26, 18)};
const screen_fit::Colours kColours{kBorders, {Rgb(30, 27, 14)}};
const screen_fit::Colours kListColours{kBorders, {Rgb(24, 24, 28)}};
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
    gCity.JoinIcon(fx::kCastKarl, heroLevel, {kSword, kBoots, kRing});
    gCity.JoinIcon(fx::kCastAshley, 10, {kKey, kHerb, -1});
    ASSERT_TRUE(gScene.LoadMap(1, gCity)) << h->Log()[0];
    gFlagMap.SetFlag("雲霧", false);
    ScriptRandom(std::vector<int32_t>(4000, 0));
    h->RunFrames(3);
    ASSERT_EQ(Now(), &gScene);
    ClearLog();
  }
  // The frame just run, drawn for the check.
  static screen_fit::Shot Take(const std::string& name) {
    screen_fit::Shot shot = screen_fit::TakeShot();
    screen_fit::MaybeWritePng(shot, "SampleScreensFit." + name);
    return shot;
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

bool IsNumber(const Drawn& d) { return d.what.rfind("number ", 0) == 0; }
// The recorded texts (numbers left out) or numbers of a shot.
std::vector<const Drawn*> Texts(const screen_fit::Shot& shot) {
  std::vector<const Drawn*> out;
  for (const Drawn& d : shot.texts)
    if (!IsNumber(d) && !d.ink.Empty()) out.push_back(&d);
  return out;
}
std::vector<const Drawn*> Numbers(const screen_fit::Shot& shot) {
  std::vector<const Drawn*> out;
  for (const Drawn& d : shot.texts)
    if (IsNumber(d) && !d.ink.Empty()) out.push_back(&d);
  return out;
}
// Appended piece by piece: g++ 12 at -O3 takes `"\"" + std::string` for an
// overlapping copy (a false -Wrestrict).
std::string Name(const Drawn& d) {
  std::string s = "\"";
  s += screen_fit::Readable(d.what);
  s += "\" at ";
  s += d.ink.Str();
  return s;
}
std::string Names(const std::vector<const Drawn*>& ds) {
  std::string s;
  for (const Drawn* d : ds) s += Name(*d) + "\n";
  return s;
}
// Every fault of the shot; and no text, number or painted label taller than
// a line (two lines run into each other), no two labels overlapping.
void ExpectBattleFits(const screen_fit::Shot& shot, const screen_fit::Colours& colours) {
  for (const std::string& f : screen_fit::Faults(shot, colours)) ADD_FAILURE() << f;
  for (const Drawn& d : shot.texts) {
    if (d.ink.Empty()) continue;
    EXPECT_LE(d.ink.H(), kTextLine) << Name(d) << " is taller than a line";
  }
  const std::vector<Box> labels = screen_fit::Labels(shot, colours.labels);
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_LE(labels[i].H(), kTextLine) << "the painted label at " << labels[i].Str() << " is taller than a line";
    for (size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_FALSE(labels[i].Meets(labels[j])) << "the painted label at " << labels[i].Str() << " meets the one at "
                                               << labels[j].Str();
  }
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
  const screen_fit::Shot shot = Screens::Take("counts");
  // The turn, the counts of camps 2, 3 and 1, the money.
  const std::vector<const Drawn*> numbers = Numbers(shot);
  const std::vector<Box> labels = screen_fit::Labels(shot, kColours.labels);
  ASSERT_EQ(numbers.size(), 5u) << Names(numbers);
  EXPECT_EQ(labels.size(), 5u) << "a label for each";
  ExpectBattleFits(shot, kColours);
  // Each number has one label on its line, before it.
  for (const Drawn* n : numbers) {
    int beside = 0;
    for (const Box& l : labels)
      if (l.y0 <= n->ink.y1 && n->ink.y0 <= l.y1) {
        ++beside;
        EXPECT_LT(l.x1, n->ink.x0) << Name(*n) << ": its label stands after it";
      }
    EXPECT_EQ(beside, 1) << Name(*n) << " stands beside " << beside << " labels";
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
      const screen_fit::Shot shot = Screens::Take("unit_panel_" + std::to_string(unit) + "_" + std::to_string(round));
      const std::vector<const Drawn*> texts = Texts(shot), numbers = Numbers(shot);
      ASSERT_EQ(texts.size(), 1u) << "the name\n" << Names(texts);
      ASSERT_EQ(numbers.size(), 5u) << "level, HP and MP with their maximums\n" << Names(numbers);
      // Each number's label (等級, 生命, 法力) in small type before it.
      EXPECT_EQ(screen_fit::Labels(shot, kColours.labels).size(), 3u);
      ExpectBattleFits(shot, kColours);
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
  std::vector<screen_fit::Shot> shots;
  for (int32_t row = 0; row < 6; ++row) {
    ASSERT_EQ(gOption.GetRow(), row);
    s.h->RunFrames(4);
    gScene.Freeze();
    s.h->RunFrames(1);
    shots.push_back(Screens::Take("options_row" + std::to_string(row)));
    s.h->Press(clKeyInput::kDown);
  }
  const char* const names[6] = {"music", "sound", "fog", "frame skipping", "speed", "trail"};
  const std::vector<Box> labels = screen_fit::Labels(shots[0], kColours.labels);
  ASSERT_EQ(labels.size(), 6u);
  ExpectBattleFits(shots[0], kColours);
  for (int32_t row = 0; row < 6; ++row) {
    // The row's cursor: what differs from both rows two and four further on.
    const screen_fit::Shot &a = shots[row], &b = shots[(row + 2) % 6], &c = shots[(row + 4) % 6];
    Box cursor;
    for (int y = 48; y < 528; ++y)
      for (int x = 48; x < 688; ++x)
        if (a.Bare(x, y) != b.Bare(x, y) && a.Bare(x, y) != c.Bare(x, y)) cursor.Add(x, y);
    ASSERT_FALSE(cursor.Empty()) << names[row];
    const Box inner = cursor.Grown(-2);
    int framed = 0;
    for (const Box& l : labels)
      if (inner.Holds(l)) ++framed;
    EXPECT_EQ(framed, 1) << "the cursor " << cursor.Str() << " of row " << names[row]
                         << " should frame its label, the only one";
  }
}

// Page 0 and the others: the figures' labels of page 0 are hidden on the
// other pages, and what all pages share (the tabs, level and experience)
// shows whole on each.
class StatusPages {
 public:
  explicit StatusPages(Screens& s) : s_(s) {}
  void Run(int32_t unit) {
    const clIcon* u = gScene.GetIcon(unit);
    s_.CursorOn(u->GetX() / 48, u->GetY() / 48);
    s_.h->RClick(u->GetX() + 24 - gScene.GetViewX(), u->GetY() + 24 - gScene.GetViewY());
    ASSERT_LT(s_.h->RunUntil([] { return Now() == &gStatus && gStatus.GetOpeningFrame() == 3; }, 40), 40);
    std::vector<screen_fit::Shot> shots;
    for (int32_t page = 0; page < 4; ++page) {
      ASSERT_EQ(gStatus.GetPage(), page);
      s_.h->RunFrames(2);
      shots.push_back(Screens::Take("status_" + std::to_string(unit) + "_" + std::to_string(page)));
      SCOPED_TRACE("unit " + std::to_string(unit) + ", page " + std::to_string(page));
      ExpectBattleFits(shots.back(), kColours);
      s_.h->Press(clKeyInput::kRight);
    }
    // Page 0's labels: those of its own figures (a label with a figure of
    // page 0 alone just after it on its line) and the shared ones.
    const std::vector<Box> labels = screen_fit::Labels(shots[0], kColours.labels);
    const std::vector<const Drawn*> numbers = Numbers(shots[0]);
    for (const Box& l : labels) {
      bool figure = false;
      for (const Drawn* n : numbers) {
        bool alone = true;
        for (int32_t page = 1; page < 4; ++page)
          for (const Drawn* m : Numbers(shots[page]))
            alone = alone && !(m->ink.x0 == n->ink.x0 && m->ink.y0 == n->ink.y0 && m->ink.x1 == n->ink.x1 &&
                               m->ink.y1 == n->ink.y1);
        figure = figure || (alone && l.y0 <= n->ink.y1 && n->ink.y0 <= l.y1 && l.x1 < n->ink.x0 && n->ink.x0 - l.x1 < 80);
      }
      for (int32_t page = 1; page < 4; ++page) {
        int same = 0, all = 0;
        for (int y = l.y0; y <= l.y1; ++y)
          for (int x = l.x0; x <= l.x1; ++x) {
            if (shots[0].Bare(x, y) != kColours.labels[0]) continue;
            ++all;
            same += shots[page].Bare(x, y) == shots[0].Bare(x, y);
          }
        // Another label may stand where a hidden one stood: hidden is
        // less than a quarter of its pixels left.
        if (figure) {
          EXPECT_LT(4 * same, all) << "the label at " << l.Str() << " of page 0 shows on page " << page;
        } else {
          EXPECT_EQ(same, all) << "the label at " << l.Str() << " shared by every page is covered on page " << page;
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
  // The hero with the longest item names.
  clIcon* hero = gScene.GetIcon(kHero);
  hero->AddItem(kAmulet);
  hero->AddItem(kKey);
  hero->AddItem(kHerb);
  StatusPages pages(s);
  pages.Run(kHero);
  ASSERT_FALSE(HasFatalFailure());
  s.h->Press(27);
  ASSERT_LT(s.h->RunUntil([] { return Now() == &gScene; }, 40), 40);
  pages.Run(kHeroine);
}

// The loot and level-up panel after a fall, read once the experience rising
// over the hero is gone.
screen_fit::Shot LevelUpShown(Screens& s, const std::string& name) {
  EXPECT_LT(s.h->RunUntil([] { return Now() == &gLevelUp && gLevelUp.GetOpeningFrame() == 3; }, 200), 200);
  s.h->RunFrames(60);
  EXPECT_EQ(Now(), &gLevelUp);
  return Screens::Take(name);
}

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
  const screen_fit::Shot shot = LevelUpShown(s, "level_up_full");
  ASSERT_GT(gDefeat.GetMoney(), 0);
  ASSERT_EQ(gDefeat.GetItemCount(), 1);
  ASSERT_EQ(gScene.GetIcon(kHero)->GetCharData()->GetData(attr::kLevel), 3);
  // Money, item, level, MHP and MMP, Str and Int, Dex and Vit, the heading, 雙重斬.
  EXPECT_EQ(Texts(shot).size() + Numbers(shot).size(), 11u) << Names(Texts(shot)) << Names(Numbers(shot));
  ExpectBattleFits(shot, kColours);
}

TEST_F(SampleScreensFit, LevelUpPanelWithLevelAlone) {
  Screens s;
  s.Build(3);
  ASSERT_FALSE(HasFatalFailure());
  gDefeat.Start(kHero, kHero, 100, &gScene);
  const screen_fit::Shot shot = LevelUpShown(s, "level_up_alone");
  ASSERT_EQ(gDefeat.GetMoney(), 0);
  // Level, MHP and MMP, Str and Int, Dex and Vit.
  ASSERT_EQ(Texts(shot).size() + Numbers(shot).size(), 7u) << Names(Texts(shot)) << Names(Numbers(shot));
  ExpectBattleFits(shot, kColours);
  // The texts fill a fair part of their panel: the box of the four lines
  // against the panel's inside (the nearest border lines round them).
  Box all;
  for (const Drawn& d : shot.texts) all.Add(d.ink);
  const Box panel = screen_fit::PanelAround(shot, kColours, all);
  const double share = double(all.W()) * all.H() / (double(panel.W()) * panel.H());
  EXPECT_GE(share, 0.3) << "texts " << all.Str() << " in the panel " << panel.Str();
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
      const screen_fit::Shot shot = Screens::Take("class_change_" + std::to_string(unit) + "_" + std::to_string(row));
      // The candidates' names: the new class and no change.
      const std::vector<const Drawn*> texts = Texts(shot);
      ASSERT_EQ(texts.size(), 2u) << Names(texts);
      ExpectBattleFits(shot, kColours);
      // The row's two markers (the third interface bank's) through their
      // twelve frames of bouncing: a pixel clear of the names all along.
      for (int phase = 0; phase < 12; ++phase) {
        s.h->RunFrames(1);
        const screen_fit::Shot shown = screen_fit::TakeShot();
        const clAni bank = gWbar[2];
        gWbar[2] = clAni();
        const screen_fit::Shot unmarked = screen_fit::TakeShot();
        gWbar[2] = bank;
        std::vector<char> differ(shown.full.size(), 0);
        for (size_t i = 0; i < differ.size(); ++i) differ[i] = shown.full[i] != unmarked.full[i];
        const std::vector<Box> marks = screen_fit::Pieces(shown, differ, 4, 1);
        ASSERT_EQ(marks.size(), 2u) << "row " << row << ", frame " << phase;
        for (const Box& m : marks)
          for (const Drawn* t : Texts(shown))
            EXPECT_FALSE(m.Grown(1).Meets(t->ink)) << "the marker " << m.Str() << " touches " << Name(*t)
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
  const screen_fit::Shot shot = Screens::Take("goal");
  // The victory text and the defeat text.
  EXPECT_EQ(Texts(shot).size(), 2u) << Names(Texts(shot));
  ExpectBattleFits(shot, kColours);
}

// The popup of a chest opened by waiting on it: one line.
TEST_F(SampleScreensFit, ChestPopup) {
  Screens s;
  s.Build(2);
  ASSERT_FALSE(HasFatalFailure());
  const std::string lines[] = {"得到:力量戒指", "得到:城門鑰匙", "得到:500G"};
  for (const std::string& line : lines) {
    gPopMsg.Show(line.c_str(), "");
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gPopMsg; }, 5), 5);
    s.h->RunFrames(5);
    const screen_fit::Shot shot = Screens::Take("popup_" + std::to_string(line.size()));
    const std::vector<const Drawn*> texts = Texts(shot);
    ASSERT_EQ(texts.size(), 1u) << Names(texts);
    ExpectBattleFits(shot, kColours);
    s.h->Press(13);
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gScene; }, 10), 10);
  }
}

// One list window fully open: every text, number and label inside its
// panel, none crossing a line or another.
void ExpectListFits(Screens& s, const std::string& name, size_t texts) {
  s.h->RunFrames(3);
  const screen_fit::Shot shot = Screens::Take(name);
  EXPECT_EQ(Texts(shot).size(), texts) << Names(Texts(shot));
  ExpectBattleFits(shot, kListColours);
}

// The skill window's rows lie 22 pixels apart: their names must keep apart,
// with the cost and its mark beside them and the selected skill's two texts
// below.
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
    ExpectListFits(s, "skills_" + std::to_string(l.unit), static_cast<size_t>(l.rows) + 2);
    s.h->Press(27);
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gScene; }, 40), 40);
  }
}

// The item-use window with the hero's longest item names in its two
// columns and the selected item's text.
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
  ExpectListFits(s, "item_use", static_cast<size_t>(rows) + 1);
}

// The exchange between the hero and the heroine: both names and both lists,
// the hero's with six of the longest item names.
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
    size_t texts = 2;
    for (int32_t side = 0; side < 2; ++side) texts += static_cast<size_t>(gItemTrade.GetSideCount(side));
    ExpectListFits(s, heroGives ? "exchange_hero" : "exchange_heroine", texts);
    s.h->Press(27);
    ASSERT_LT(s.h->RunUntil([] { return Now() == &gTargetSelect; }, 40), 40);
    gEngine.SetProcess(&gScene);
    s.h->RunFrames(2);
  }
}

}  // namespace battlefit
}  // namespace
