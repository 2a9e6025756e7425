// The whole-game play-throughs' fixture: the sample game the tools build,
// linked file by file into a folder of the test's own (the saves land
// there), the movies faked, and the driving a player does: keys and clicks
// on the title, the town's messages and menus, the shops, the save list and
// the battle map. What the tests read of the state (party, money, flags,
// screen, log) is only read, never set.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/cursor.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "commands/action_run.h"
#include "commands/class_change.h"
#include "commands/command_menu.h"
#include "commands/goalview.h"
#include "commands/item_menu.h"
#include "commands/item_use.h"
#include "commands/level_up.h"
#include "commands/move_select.h"
#include "commands/popmsg.h"
#include "commands/skill_menu.h"
#include "commands/system_menu.h"
#include "commands/target_select.h"
#include "data/chardata.h"
#include "data/chest.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/movie.h"
#include "fixtures/archive_builder.h"
#include "harness.h"
#include "media_fakes.h"
#include "town/city.h"
#include "town/city_option.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace wg {

// One party member as a player sees it on the party screens.
struct Member {
  int32_t person = -1;  // the base record the character was made from
  int32_t base = -1;    // the current base record (a class change moves it)
  int32_t level = 0;
  std::vector<int32_t> items;  // bag slot 0 first
  bool operator==(const Member&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Member& m) {
  os << "{person " << m.person << ", base " << m.base << ", level " << m.level << ", items";
  for (int32_t i : m.items) os << ' ' << i;
  return os << '}';
}

inline Member MemberOf(const clIcon& icon) {
  Member m;
  const clCharData* c = icon.GetCharData();
  m.person = c->GetData(attr::kPersonId);
  m.base = c->GetData(attr::kBaseId);
  m.level = c->GetData(attr::kLevel);
  for (int32_t s = 0; s < icon.GetItemCount(); ++s) m.items.push_back(icon.GetItem(s));
  return m;
}

// The town's party, in party order.
inline std::vector<Member> TownParty() {
  std::vector<Member> out;
  for (int32_t i = 0; i < gCity.GetIconCount(); ++i) out.push_back(MemberOf(*gCity.GetIcon(i)));
  return out;
}

// The sample's story flags that a game sets (the battle's own flags are left out).
inline const std::vector<std::string>& StoryFlags() {
  static const std::vector<std::string> names = {"序章完成", "卡爾序章", "艾希莉序章", "艾希莉主角",
                                                 "格雷加入", "第一戰勝利", "米亞加入"};
  return names;
}
inline std::set<std::string> SetFlags() {
  std::set<std::string> out;
  for (const std::string& f : StoryFlags())
    if (gFlagMap.IsDefined(f) && gFlagMap.GetFlag(f)) out.insert(f);  // asking for others logs a line
  return out;
}

// Every state a stage ends in, read at once so that a failure shows it whole.
struct Snapshot {
  std::vector<Member> party;
  int32_t money = 0;
  std::set<std::string> flags;
  int32_t bagCount = 0;
  bool operator==(const Snapshot&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
  os << "party [";
  for (const Member& m : s.party) os << ' ' << m;
  os << " ] money " << s.money << " bag " << s.bagCount << " flags {";
  for (const std::string& f : s.flags) os << ' ' << f;
  return os << " }";
}
inline Snapshot TakeSnapshot() {
  return Snapshot{TownParty(), gScene.GetMoney(), SetFlags(), gScene.GetBagCount()};
}

// The members of a folder archive ("<folder>.dat"): 10 leading bytes, a
// 39-byte header record with the count at byte 2, 39-byte entries (size at 2,
// name at 10, offset at 35), then the data.
inline std::vector<fx::ArchiveMember> ReadArchive(const std::string& path) {
  const fx::Bytes file = fx::ReadFile(path);
  auto u32 = [&](size_t off) {
    return off + 4 <= file.size() ? static_cast<uint32_t>(file[off] | file[off + 1] << 8 | file[off + 2] << 16 |
                                                          static_cast<uint32_t>(file[off + 3]) << 24)
                                  : 0u;
  };
  std::vector<fx::ArchiveMember> out;
  const uint32_t count = u32(10 + 2);
  for (uint32_t e = 0; e < count; ++e) {
    const size_t rec = 10 + 39 + 39 * static_cast<size_t>(e);
    if (rec + 39 > file.size()) break;
    const uint32_t size = u32(rec + 2), offset = u32(rec + 35);
    if (static_cast<uint64_t>(offset) + size > file.size()) break;
    std::string name(reinterpret_cast<const char*>(&file[rec + 10]), 25);
    name.resize(name.find('\0') == std::string::npos ? 25 : name.find('\0'));
    out.push_back({name, fx::Bytes(file.begin() + offset, file.begin() + offset + size)});
  }
  return out;
}

class WholeGameDriver : public ::testing::Test {
 public:
  // Tiles a test-only variant of map 1 puts units on: unit index (party
  // slots first) to tile.
  using Placement = std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>;
  // The variant of the games that are lost: the first protagonist's slot
  // (unit 0) at (26, 14) between the two skeletons, and the goblins'
  // leader (unit 5), who would come for him and fall to his blows struck
  // back, far off in the map's south-west corner at (2, 17).
  static Placement AmongTheSkeletons() { return {{0, {26, 14}}, {5, {2, 17}}}; }

 protected:
  // The game's files linked into the test's folder; with a placement, the
  // map archive is written there instead, map 1's start tiles changed.
  void Open(const Placement& placement = {}) {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/City.dat")) << "the sample game is built with the tools";
    dir_ = qt::MakeTempDir();
    for (const auto& e : std::filesystem::directory_iterator(game)) {
      const std::string name = e.path().filename().string();
      if (!placement.empty() && name == "Map.dat") continue;
      std::filesystem::create_symlink(e.path(), dir_ + "/" + name);
    }
    if (!placement.empty()) {
      std::vector<fx::ArchiveMember> members = ReadArchive(game + "/Map.dat");
      bool found = false;
      for (fx::ArchiveMember& m : members) {
        if (m.name != "MAP01.COD") continue;
        found = true;
        // 9 leading bytes, then 6 per unit: a mark, the tile's x and y.
        for (const auto& [unit, tile] : placement) {
          const size_t at = 9 + 6 * static_cast<size_t>(unit);
          ASSERT_LE(at + 6, m.data.size()) << "unit " << unit;
          m.data[at + 2] = static_cast<uint8_t>(tile.first);
          m.data[at + 3] = static_cast<uint8_t>(tile.first >> 8);
          m.data[at + 4] = static_cast<uint8_t>(tile.second);
          m.data[at + 5] = static_cast<uint8_t>(tile.second >> 8);
        }
      }
      ASSERT_TRUE(found) << "map 1's start tiles";
      ASSERT_TRUE(fx::WriteFile(dir_ + "/Map.dat", fx::BuildArchive(members)));
    }
    h_ = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, dir_);
    // Every movie of the game a one-frame clip.
    const std::string movies = FindFileNoCase(dir_, "MOVE");
    ASSERT_FALSE(movies.empty());
    for (const auto& e : std::filesystem::directory_iterator(movies))
      media_.movies.files[e.path().string()] = fake::MovieClip{640, 480, {0x0842}};
    ASSERT_TRUE(h_->Start());
    h_->MouseMove(320, 240);
  }
  void TearDown() override { Close(); }
  // The game shut down and its folder removed (a test may Open again).
  void Close() {
    h_.reset();
    if (!dir_.empty()) qt::RemoveTree(dir_);
    dir_.clear();
  }

  static clProcess* Current() { return gEngine.GetProcess(); }
  void Click(int x = 300, int y = 200) { h_->Click(x, y); }
  void Key(int32_t vk) { h_->Press(vk); }
  // What the play has met so far, noted after every frame.
  int frames_ = 0;                   // frames run
  std::set<const clProcess*> seen_;  // screens that were current
  std::set<int32_t> maps_;           // battle maps loaded
  // Enemies of map 1 felled where the blow was the party's (in the own
  // phase by an own action, in the enemies' phase by an own unit striking
  // back; the allies' blows bring the party nothing): their drop money and
  // drop items, and every felled enemy's unit index.
  std::vector<int32_t> loot_;
  std::vector<int32_t> lootItems_;
  std::set<int32_t> felled_;
  // The side whose phase it was when each enemy of map 1 fell (0 own, 1 the
  // allies, 2 the enemies), by unit index.
  std::map<int32_t, int32_t> felledSide_;
  // The messages shown, each by its first shown token, once each time a
  // message opens.
  std::vector<std::string> messages_;
  bool inMessage_ = false;
  // The own side's and the allies' units on map 1 as last seen: person,
  // base record, level, HP and maximum HP.
  struct UnitHp {
    int32_t person, base, level, hp, maxHP;
  };
  std::vector<UnitHp> lastSeen_;
  void Run(int n = 1) {
    for (int k = 0; k < n; ++k) {
      h_->RunFrames(1);
      ++frames_;
      Note();
    }
  }
  void Note() {
    seen_.insert(Current());
    const bool message = Current() == &gMessage && gMessage.GetShownCount() > 0;
    if (message && (!inMessage_ || messages_.empty() || messages_.back() != gMessage.GetShownToken(0)))
      messages_.push_back(gMessage.GetShownToken(0));
    inMessage_ = message;
    if (gScene.GetMapNumber() > 0) maps_.insert(gScene.GetMapNumber());
    if (gScene.GetMapNumber() != 1) return;
    lastSeen_.clear();
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      const clCharData* c = gScene.GetIcon(i)->GetCharData();
      const int32_t camp = c->GetData(attr::kCamp);
      if ((camp == 1 || camp == 2) && c->GetData(attr::kPresent) != 0 && c->GetData(attr::kPersonId) >= 0)
        lastSeen_.push_back({c->GetData(attr::kPersonId), c->GetData(attr::kBaseId), c->GetData(attr::kLevel),
                             c->GetData(attr::kHP), c->GetData(attr::kMaxHP)});
    }
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      const clIcon* u = gScene.GetIcon(i);
      const clCharData* c = u->GetCharData();
      if (c->GetData(attr::kCamp) != 3 || c->GetData(attr::kHP) > 0 || felled_.count(i) != 0) continue;
      if (c->GetData(attr::kPersonId) < 0) continue;
      felled_.insert(i);
      felledSide_[i] = gScene.GetPhase() % 3;
      if (gScene.GetPhase() % 3 == 1) continue;
      loot_.push_back(u->GetDropMoney());
      if (u->GetDropItem() >= 0) lootItems_.push_back(u->GetDropItem());
    }
  }
  template <typename Cond>
  bool RunUntil(Cond cond, int cap) {
    for (int f = 0; f < cap && !cond(); ++f) Run();
    return cond();
  }
  // Goes on through whatever talks (messages, the goal window, the level-up
  // panel) with a click every other frame until cond holds. Lists in
  // messages take their first row.
  template <typename Cond>
  bool ClickUntil(Cond cond, int cap = 4000) {
    for (int f = 0; f < cap && !cond(); ++f) {
      const clProcess* p = Current();
      if ((p == &gMessage || p == &gGoalView || p == &gLevelUp) && f % 2 == 0) Click();
      if ((p == &gMoviePlayer || p == &gPopMsg) && f % 2 == 0) Click();
      if (p == &gClassChange && f % 2 == 0) Key(13);
      Run();
    }
    return cond();
  }
  // The square's row with this caption, -1 when the menu has none.
  static int32_t Row(const std::string& caption) {
    for (int32_t i = 0; i < gCity.GetOptionCount(); ++i)
      if (caption == gCity.GetOptionText(i)) return i;
    return -1;
  }
  static std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < gCity.GetOptionCount(); ++i) out.push_back(gCity.GetOptionText(i));
    return out;
  }
  // The square's row chosen by keys: Down until the cursor is on it, Enter.
  void ChooseRow(const std::string& caption) {
    ASSERT_EQ(Current(), &gCityOption);
    const int32_t row = Row(caption);
    ASSERT_GE(row, 0) << caption;
    for (int k = 0; k < 16 && gCityOption.GetCursor() != row; ++k) Key(clKeyInput::kDown);
    ASSERT_EQ(gCityOption.GetCursor(), row);
    Key(13);
  }
  // Log lines other than empty ones, oldest first: the engine's complaints
  // about the data.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const std::string& l : h_->Log())
      if (!l.empty()) lines.insert(lines.begin(), l);
    return lines;
  }

  // ---- The battle map, by the mouse.
  // View pixel of a tile's middle.
  static int32_t ViewX(int32_t tx) { return tx * 48 + 24 - gScene.GetViewX(); }
  static int32_t ViewY(int32_t ty) { return ty * 48 + 24 - gScene.GetViewY(); }
  static int32_t TileX(const clIcon* u) { return u->GetX() / 48; }
  static int32_t TileY(const clIcon* u) { return u->GetY() / 48; }
  // The scene's unit of this base record in this camp, -1 when none is on the map.
  static int32_t UnitOf(int32_t person, int32_t camp) {
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      const clCharData* c = gScene.GetIcon(i)->GetCharData();
      if (c->GetData(attr::kPersonId) == person && c->GetData(attr::kCamp) == camp && c->GetData(attr::kPresent) != 0)
        return i;
    }
    return -1;
  }
  // The battle scene current with the own side to act and nothing moving.
  static bool OwnTurnIdle() {
    return Current() == &gScene && gScene.GetPhase() % 3 == 0 && gScene.GetSettleCount() >= 2 && !gScene.IsGliding();
  }

  // ---- A new player's moves, by the mouse and keys. Each own unit in turn:
  // below a third of its HP with a herb in its bag, it eats the herb (the
  // command menu's item window); else with an enemy beside it, it strikes
  // that enemy (the goblins' leader first); else it walks to the tile of its
  // movement range nearest the leader (the first such tile of the range) and
  // strikes an enemy it then stands beside, or waits there.
  static int32_t Distance(const clIcon* a, const clIcon* b) {
    return std::abs(TileX(a) - TileX(b)) + std::abs(TileY(a) - TileY(b));
  }
  static bool Standing(const clIcon* u) {
    const clCharData* c = u->GetCharData();
    return c->GetData(attr::kPresent) != 0 && c->GetData(attr::kPersonId) >= 0 && c->GetData(attr::kHP) > 0;
  }
  // A standing enemy beside unit u: the leader when he is, else the first
  // by unit index; -1 when none is.
  static int32_t EnemyBeside(int32_t u, int32_t leaderBase) {
    const clIcon* me = gScene.GetIcon(u);
    int32_t found = -1;
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      const clIcon* e = gScene.GetIcon(i);
      if (e->GetCharData()->GetData(attr::kCamp) != 3 || !Standing(e) || Distance(me, e) != 1) continue;
      if (e->GetCharData()->GetData(attr::kBaseId) == leaderBase) return i;
      if (found < 0) found = i;
    }
    return found;
  }
  // The first bag slot the item-use window lists (slot 1 on) that holds this item, -1 when none.
  static int32_t SlotOf(const clIcon* u, int32_t item) {
    for (int32_t s = 1; s < u->GetItemCount(); ++s)
      if (u->GetItem(s) == item) return s;
    return -1;
  }
  // The view scrolled by the pointer on its edges until the tiles from
  // (x0, y0) to (x1, y1) are all on it (13 x 10 tiles); the pointer back in
  // the middle.
  void ShowTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t w = gScene.GetMapWidth() / 48, hgt = gScene.GetMapHeight() / 48;
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w - 1), y1 = std::min(y1, hgt - 1);
    for (int k = 0; k < 60; ++k) {
      const int32_t vx = gScene.GetViewX() / 48, vy = gScene.GetViewY() / 48;
      int32_t mx = 320, my = 240;
      if (x0 < vx) mx = 0;
      else if (x1 > vx + 12) mx = 639;
      if (y0 < vy) my = 0;
      else if (y1 > vy + 9) my = 479;
      if (mx == 320 && my == 240) break;
      const int32_t oldX = gScene.GetViewX(), oldY = gScene.GetViewY();
      h_->MouseMove(mx, my);
      RunUntil([&] {
        return (gScene.GetViewX() != oldX || gScene.GetViewY() != oldY) && gScene.GetViewX() % 48 == 0 &&
               gScene.GetViewY() % 48 == 0;
      }, 60);
    }
    h_->MouseMove(320, 240);
    RunUntil([] { return !gScene.IsGliding(); }, 100);
  }
  // Unit u's command menu after a walk to (tx, ty) (its own tile: it stays):
  // the pointer onto the unit and a click (its word before acting, if any,
  // clicked through), the pointer onto the tile and a click.
  void MenuAfterWalk(int32_t u, int32_t tx, int32_t ty) {
    const clIcon* me = gScene.GetIcon(u);
    ShowTiles(std::min(TileX(me), tx) - 1, std::min(TileY(me), ty) - 1, std::max(TileX(me), tx) + 1,
              std::max(TileY(me), ty) + 1);
    Point(TileX(me), TileY(me));
    Click(ViewX(TileX(me)), ViewY(TileY(me)));
    ASSERT_TRUE(ClickUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 200));
    Point(tx, ty);
    ASSERT_EQ(gCursor.GetX(), tx * 48);
    ASSERT_EQ(gCursor.GetY(), ty * 48);
    Click(ViewX(tx), ViewY(ty));
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; }, 400));
  }
  // The command menu's row of this entry by Down, then Enter.
  void MenuEntry(int32_t entry) {
    int32_t row = 0;
    while (row < clCommandMenu::kRows && gCommandMenu.GetEntry(row) != entry) ++row;
    ASSERT_LT(row, clCommandMenu::kRows) << "the menu offers entry " << entry;
    for (int32_t k = 0; k < 8 && gCommandMenu.GetRow() != row; ++k) Key(clKeyInput::kDown);
    ASSERT_EQ(gCommandMenu.GetRow(), row);
    Key(13);
  }
  // The target selection's aim onto the tile and a click; on through the
  // combat, the loot and level panels and the class change until the scene
  // is back or the battle has ended.
  void AimAndGo(int32_t tx, int32_t ty) {
    ASSERT_TRUE(RunUntil([] { return Current() == &gTargetSelect && !gTargetSelect.IsGliding(); }, 100));
    Point(tx, ty);
    Click(ViewX(tx), ViewY(ty));
    ASSERT_EQ(Current(), &gActionRun);
    ASSERT_TRUE(ClickUntil([] { return Current() == &gScene || gScene.GetMapNumber() != 1; }, 3000));
  }
  // Unit u eats the herb in its bag: the item entry, "使用", the herb's row
  // of the item-use window by Right, Enter, and its own tile aimed at.
  void EatHerb(int32_t u) {
    const clIcon* me = gScene.GetIcon(u);
    const int32_t tx = TileX(me), ty = TileY(me);
    const int32_t slot = SlotOf(me, kHerbItem);
    ASSERT_GE(slot, 1);
    MenuAfterWalk(u, tx, ty);
    MenuEntry(clCommandMenu::kItems);
    ASSERT_TRUE(RunUntil([] { return Current() == &gItemMenu && gItemMenu.GetOpeningFrame() == 3; }, 100));
    ASSERT_EQ(gItemMenu.GetRow(), clItemMenu::kUse);
    Key(13);
    ASSERT_TRUE(RunUntil([] { return Current() == &gItemUse && gItemUse.GetOpeningFrame() == 3; }, 100));
    for (int32_t k = 0; k < 8 && gItemUse.GetSlot() != slot; ++k) Key(clKeyInput::kRight);
    ASSERT_EQ(gItemUse.GetSlot(), slot);
    Key(13);
    ++herbsEaten_;
    AimAndGo(tx, ty);
  }
  // Unit u's move of the plain player.
  void PlainMove(int32_t u, int32_t leaderBase) {
    const clIcon* me = gScene.GetIcon(u);
    const clCharData* c = me->GetCharData();
    if (waiting_.count(c->GetData(attr::kPersonId)) != 0) {
      MenuAfterWalk(u, TileX(me), TileY(me));
      if (HasFatalFailure()) return;
      const int32_t phase = gScene.GetPhase();
      MenuEntry(clCommandMenu::kWait);
      ASSERT_TRUE(ClickUntil(
          [phase] { return OwnTurnIdle() || gScene.GetPhase() != phase || gScene.GetMapNumber() != 1; }, 400));
      return;
    }
    if (c->GetData(attr::kHP) * 3 < c->GetData(attr::kMaxHP) && SlotOf(me, kHerbItem) >= 1) {
      EatHerb(u);
      return;
    }
    int32_t foe = EnemyBeside(u, leaderBase);
    if (foe >= 0) {
      MenuAfterWalk(u, TileX(me), TileY(me));
      MenuEntry(clCommandMenu::kAttack);
      AimAndGo(TileX(gScene.GetIcon(foe)), TileY(gScene.GetIcon(foe)));
      return;
    }
    // The tile of the movement range nearest the leader.
    const int32_t leader = UnitOf(leaderBase, 3);
    ASSERT_GE(leader, 0);
    const clIcon* l = gScene.GetIcon(leader);
    RangeData range;
    me->GetMoveRange(range);
    FindRange(range);
    int32_t tx = TileX(me), ty = TileY(me);
    int32_t best = std::abs(tx - TileX(l)) + std::abs(ty - TileY(l));
    for (int32_t k = 0; k < range.count; ++k) {
      const int32_t x = static_cast<int8_t>(range.resultX[static_cast<size_t>(k)]);
      const int32_t y = static_cast<int8_t>(range.resultY[static_cast<size_t>(k)]);
      const int32_t d = std::abs(x - TileX(l)) + std::abs(y - TileY(l));
      if (d < best && gScene.GetIconAt(x * 48, y * 48) < 0) best = d, tx = x, ty = y;
    }
    MenuAfterWalk(u, tx, ty);
    if (HasFatalFailure()) return;
    foe = EnemyBeside(u, leaderBase);
    if (foe >= 0) {
      MenuEntry(clCommandMenu::kAttack);
      AimAndGo(TileX(gScene.GetIcon(foe)), TileY(gScene.GetIcon(foe)));
      return;
    }
    const clChest* chest = gScene.GetChestAt(tx, ty);
    if (chest != nullptr && !chest->IsOpened()) {
      if (chest->GetKind() == 1) chestMoney_ += chest->GetContent();
      if (chest->GetKind() == 2) chestItems_.push_back(chest->GetContent());
    }
    const int32_t phase = gScene.GetPhase();
    MenuEntry(clCommandMenu::kWait);
    ASSERT_TRUE(ClickUntil(
        [phase] { return OwnTurnIdle() || gScene.GetPhase() != phase || gScene.GetMapNumber() != 1; }, 400));
  }
  // One own phase of the plain player: every own unit that has not acted,
  // in unit order, until the phase passes or the battle ends.
  void PlainPhase(int32_t leaderBase) {
    const int32_t phase = gScene.GetPhase();
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      if (gScene.GetMapNumber() != 1 || gScene.GetPhase() != phase) return;
      const clIcon* u = gScene.GetIcon(i);
      if (u->GetCharData()->GetData(attr::kCamp) != 1 || !Standing(u) || u->IsEnd() != 0) continue;
      ASSERT_TRUE(RunUntil([phase] { return OwnTurnIdle() || gScene.GetPhase() != phase; }, 200));
      if (gScene.GetPhase() != phase) return;
      PlainMove(i, leaderBase);
      if (HasFatalFailure()) return;
      EXPECT_EQ(LogLines(), std::vector<std::string>{});
    }
  }
  // Map 1 played by the plain player from its first own phase: each own
  // phase, then the computer sides' until the own side's next, at most
  // `turns` turns. The turn the battle ended in, or turns + 1.
  int32_t PlainBattle(int32_t leaderBase, int32_t turns) {
    for (int32_t turn = 1; turn <= turns; ++turn) {
      if (gScene.GetMapNumber() != 1) return turn - 1;
      const int32_t phase = gScene.GetPhase();
      PlainPhase(leaderBase);
      if (HasFatalFailure()) return -1;
      if (gScene.GetMapNumber() != 1) return turn;
      bool passed = RunUntil([phase] { return gScene.GetPhase() > phase || gScene.GetMapNumber() != 1; }, 400);
      if (!passed) {
        ADD_FAILURE() << "turn " << turn << ": the own phase did not pass";
        return -1;
      }
      if (!ClickUntil([phase] { return (gScene.GetPhase() > phase + 2 && OwnTurnIdle()) || gScene.GetMapNumber() != 1; },
                      20000)) {
        ADD_FAILURE() << "turn " << turn << ": the computer sides did not hand back";
        return -1;
      }
      if (gScene.GetMapNumber() != 1) return turn;
    }
    return turns + 1;
  }
  static constexpr int32_t kHerbItem = 11;
  // Persons (base records) the plain player leaves waiting where they stand
  // (an archer's bow does not reach the enemy beside her).
  std::set<int32_t> waiting_;
  int32_t herbsEaten_ = 0;
  int32_t chestMoney_ = 0;
  std::vector<int32_t> chestItems_;
  // The pointer onto a tile and the cursor's glide there waited out.
  void Point(int32_t tx, int32_t ty) {
    h_->MouseMove(ViewX(tx), ViewY(ty));
    RunUntil([] { return !gScene.IsGliding(); }, 100);
  }
  // The own phase ended from the system menu: a click on an empty tile,
  // Enter on its first row and Enter on the preselected yes.
  void EndTurn() {
    ASSERT_TRUE(OwnTurnIdle());
    bool clicked = false;
    for (int32_t k = 0; k < 9 && !clicked; ++k) {
      const int32_t tx = (gScene.GetViewX() + 320) / 48 + k % 3 - 1, ty = (gScene.GetViewY() + 240) / 48 + k / 3 - 1;
      if (gScene.GetIconAt(tx * 48, ty * 48) >= 0) continue;
      Point(tx, ty);
      Click(ViewX(tx), ViewY(ty));
      clicked = true;
    }
    ASSERT_TRUE(RunUntil([] { return Current() == &gSystemMenu && gSystemMenu.IsOpen(); }, 50));
    ASSERT_EQ(gSystemMenu.GetRow(), 0);
    Key(13);
    ASSERT_TRUE(gSystemMenu.IsAsking());
    Key(13);
  }
  // Every own phase ended from the system menu, at most `turns` times,
  // while map 1 is shown: the others' phases strike the idle party. The log
  // is read before each end of turn, which clears it.
  void EndTurnsOnMapOne(int turns) {
    for (int turn = 0; turn < turns && gScene.GetMapNumber() == 1; ++turn) {
      EXPECT_EQ(LogLines(), std::vector<std::string>{});
      const int32_t phase = gScene.GetPhase();
      EndTurn();
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_TRUE(ClickUntil(
          [phase] { return (gScene.GetPhase() > phase && OwnTurnIdle()) || gScene.GetMapNumber() != 1; }, 6000));
    }
  }
  // Own units on the map that have not acted this phase.
  static int32_t OwnUnitsToAct() {
    int32_t n = 0;
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      const clIcon* u = gScene.GetIcon(i);
      const clCharData* c = u->GetCharData();
      n += c->GetData(attr::kCamp) == 1 && c->GetData(attr::kPresent) != 0 && c->GetData(attr::kPersonId) >= 0 &&
           u->IsEnd() == 0;
    }
    return n;
  }
  std::string dir_;
  fake::FakeMedia media_;
  std::unique_ptr<qt::Harness> h_;
};

}  // namespace wg
