// Bag slot 0 of a member is never listed (shops, party screens, battle
// windows, status page), so the sample puts there what a player never needs:
// each character's keepsake. The test reads the built game's files byte by
// byte (the folder archives, the sectioned containers, the item table, town
// scripts, maps and event files) and checks that every character who joins
// the party (a town's join line or a map unit an event makes join) has a
// keepsake in slot 0 (no equipment kind, no use, no price, sold nowhere, one
// character's own), and that no other item a player gets, buys or finds is one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "town/sample_files.h"

namespace {

using BagBytes = sample_files::Bytes;
using sample_files::Le;
using sample_files::Fixed;
using sample_files::Folder;
using sample_files::Lines;

// Item table records (176 bytes): price u16 at 17, equipment kind at 20, use
// target kind at 52.
struct BagItem {
  std::string name;
  int32_t price = 0, equipKind = 0, useTarget = 0;
};

class SampleBags : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(std::string(QIR_GAME_DIR) + "/City.dat"))
        << "the sample game is built with the tools";
  }
};

TEST_F(SampleBags, EveryItemAPlayerGetsIsListed) {
  std::vector<BagItem> items;
  for (const BagBytes& r : Fixed(Folder("Data")["ITEM.DAT"], 0, 176)) {
    BagItem it;
    it.name.assign(reinterpret_cast<const char*>(r.data()), strnlen(reinterpret_cast<const char*>(r.data()), 17));
    it.price = Le(r, 17, 2) & 0xFFFF;
    it.equipKind = r[20];
    it.useTarget = r[52];
    items.push_back(it);
  }
  ASSERT_FALSE(items.empty());
  const auto itemName = [&](int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(i)].name
                                                             : "item " + std::to_string(i);
  };

  // Slot 0 of every joining character, and every other item a player gets,
  // each with where it comes from.
  std::map<int32_t, std::set<int32_t>> keepsakeOwners;  // item -> base records
  std::vector<std::pair<int32_t, std::string>> slotZero, gotten, taken;
  std::set<int32_t> sold;
  int32_t joins = 0, unitJoins = 0;

  for (const auto& [name, data] : Folder("City")) {
    if (name.rfind("CITY", 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".DAT") continue;
    for (const BagBytes& line : Lines(data)) {
      const int32_t op = Le(line, 0, 4);
      if (op == 23) {  // join: base at 4, level at 6, items at 7, 9, 11
        ++joins;
        const int32_t base = Le(line, 4, 2);
        std::vector<int32_t> got;
        for (size_t at : {7u, 9u, 11u})
          if (Le(line, at, 2) >= 0) got.push_back(Le(line, at, 2));
        const std::string where = name + " join of base " + std::to_string(base);
        slotZero.push_back({got.empty() ? -1 : got[0], where});
        if (!got.empty()) keepsakeOwners[got[0]].insert(base);
        for (size_t k = 1; k < got.size(); ++k) gotten.push_back({got[k], where});
      } else if (op == 21) {  // give
        gotten.push_back({Le(line, 4, 2), name + " give"});
      } else if (op == 9) {  // buy: 32 goods at 4
        for (size_t k = 0; k < 32; ++k) {
          const int32_t g = Le(line, 4 + 2 * k, 2);
          if (g < 0 || g >= static_cast<int32_t>(items.size())) continue;
          gotten.push_back({g, name + " shop"});
          sold.insert(g);
        }
      } else if (op == 35) {  // take
        taken.push_back({Le(line, 4, 2), name + " take"});
      }
    }
  }

  std::map<std::string, BagBytes> scene = Folder("Scene");
  for (const auto& [name, data] : scene) {
    if (name.rfind("MAP", 0) != 0 || name.size() != 9 || name.substr(5) != ".DAT") continue;
    const std::string number = name.substr(3, 2);
    // Units (57 bytes: base at 0, equipped items at 6, carried items at 28,
    // drop at 48), party slots (8 bytes) and chests (25 bytes: kind at 1,
    // item at 6).
    const std::vector<BagBytes> units = Fixed(data, 1, 57);
    const size_t slots = Fixed(data, 2, 8).size();
    for (size_t j = 0; j < units.size(); ++j) {
      const int32_t drop = Le(units[j], 48, 2);
      if (drop >= 0) gotten.push_back({drop, name + " drop of unit " + std::to_string(slots + j)});
    }
    for (const BagBytes& chest : Fixed(data, 3, 25))
      if (chest[1] == 2) gotten.push_back({Le(chest, 6, 2), name + " chest"});
    // The events of the map: units joining the party, items given, dropped
    // and taken away.
    const auto eve = scene.find("EVE" + number + ".DAT");
    if (eve == scene.end()) continue;
    for (const BagBytes& line : Lines(eve->second)) {
      if (Le(line, 0, 4) != 10 || line.size() < 35) continue;
      const int sub = line[4];
      const int32_t first = Le(line, 5, 2), last = Le(line, 7, 2), item = Le(line, 33, 2);
      const std::string where = "EVE" + number + " unit " + std::to_string(first);
      if (sub == 1 && item >= 0) gotten.push_back({item, where + " drop"});
      if (sub == 3 || sub == 4) gotten.push_back({item, where + (sub == 3 ? " give" : " equip")});
      if (sub == 5) taken.push_back({item, where + " remove"});
      if (sub != 14) continue;
      ASSERT_GE(first, 0) << where << ": a joining unit named by a variable";
      const int32_t to = last == -1 ? first : last < -1 ? static_cast<int32_t>(slots + units.size()) - 1 : last;
      for (int32_t u = first; u <= to; ++u) {
        // A party slot's unit is a member already.
        if (u < static_cast<int32_t>(slots)) continue;
        const size_t j = static_cast<size_t>(u) - slots;
        ASSERT_LT(j, units.size()) << where;
        ++unitJoins;
        // The bag as the map builds it: the worn items (weapon, armour,
        // accessory), then the carried ones.
        std::vector<int32_t> bag;
        for (int kind = 1; kind <= 3; ++kind) {
          for (size_t at : {6u, 8u, 10u}) {
            const int32_t e = Le(units[j], at, 2);
            if (e >= 0 && e < static_cast<int32_t>(items.size()) && items[static_cast<size_t>(e)].equipKind == kind)
              bag.push_back(e);
          }
        }
        for (size_t k = 0; k < 8; ++k)
          if (Le(units[j], 28 + 2 * k, 2) >= 0) bag.push_back(Le(units[j], 28 + 2 * k, 2));
        const int32_t base = Le(units[j], 0, 2);
        const std::string unit = name + " unit " + std::to_string(u) + " of base " + std::to_string(base);
        slotZero.push_back({bag.empty() ? -1 : bag[0], unit});
        if (!bag.empty()) keepsakeOwners[bag[0]].insert(base);
        for (size_t k = 1; k < bag.size(); ++k) gotten.push_back({bag[k], unit});
      }
    }
  }
  EXPECT_GE(joins, 3) << "卡爾, 艾希莉 and 格雷 join in the towns";
  EXPECT_GE(unitJoins, 1) << "米亞 joins on map 1";

  std::ostringstream faults;
  for (const auto& [item, where] : slotZero) {
    if (item < 0 || item >= static_cast<int32_t>(items.size())) {
      faults << where << ": no item in bag slot 0\n";
      continue;
    }
    const BagItem& it = items[static_cast<size_t>(item)];
    if (it.equipKind != 0) faults << where << ": slot 0 holds " << it.name << ", equipment\n";
    if (it.useTarget != 0) faults << where << ": slot 0 holds " << it.name << ", which can be used\n";
    if (it.price != 0) faults << where << ": slot 0 holds " << it.name << ", priced " << it.price << "\n";
    if (sold.count(item) != 0) faults << where << ": slot 0 holds " << it.name << ", which a shop sells\n";
  }
  for (const auto& [item, owners] : keepsakeOwners)
    if (owners.size() != 1) faults << itemName(item) << " is the keepsake of " << owners.size() << " characters\n";
  for (const auto& [item, where] : gotten)
    if (keepsakeOwners.count(item) != 0) faults << where << " hands out the keepsake " << itemName(item) << "\n";
  for (const auto& [item, where] : taken)
    if (keepsakeOwners.count(item) != 0) faults << where << " takes away the keepsake " << itemName(item) << "\n";
  EXPECT_EQ(faults.str(), "");
}

}  // namespace
