/*
 * Checks the byte layout of the combat records by filling a record and a fixture spec with the
 * same values and comparing the image made from the record with the one the fixtures build.
 * DistinctResult and DistinctSpec are a pair and have to change together. The request record is
 * checked in memory instead, by the word positions of selected fields.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "battle/combat_record.h"
#include "engine/process.h"
#include "fixtures/battle_records.h"

namespace {

// A result with a distinct value in every field, so that any field written at
// the wrong place shows.
AttackResultRecord DistinctResult(int32_t base) {
  AttackResultRecord r;
  r.target = base + 1;
  r.hitChance = base + 2;
  r.normalChance = base + 3;
  r.criticalChance = base + 4;
  r.specialChance = base + 5;
  r.hits = base + 6;
  // Negative values make sure that the sign survives in the image as well.
  r.drain = -(base + 7);
  for (int i = 0; i < 5; ++i) {
    r.actorHP[i] = base + 10 + i;
    r.actorMP[i] = -(base + 20 + i);
    for (int k = 0; k < 3; ++k) {
      // Rows are 10 apart and the arrays 100 apart, so swapped indexes show: with base 1000,
      // rawHP[2][1] is 1121 and rawHP[1][2] is 1112.
      r.rawHP[i][k] = base + 100 + 10 * i + k;
      r.rawMP[i][k] = base + 200 + 10 * i + k;
      r.clampedHP[i][k] = base + 300 + 10 * i + k;
      r.clampedMP[i][k] = -(base + 400 + 10 * i + k);
      r.happened[i][k] = static_cast<uint8_t>((i + k) % 2);
    }
    r.landed[i] = static_cast<uint8_t>(i % 2 == 0);
    r.outcome[i] = i % 3;
  }
  for (int k = 0; k < 3; ++k) {
    r.effectCode[k] = base + 40 + k;
    r.effectChance[k] = base + 50 + k;
  }
  return r;
}

fx::ResultSpec DistinctSpec(int32_t base) {
  fx::ResultSpec s;
  s.target = base + 1;
  s.hitChance = base + 2;
  s.normal = base + 3;
  s.critical = base + 4;
  s.special = base + 5;
  s.hits = base + 6;
  s.drain = -(base + 7);
  for (int i = 0; i < 5; ++i) {
    fx::HitRow h;
    h.actorHP = base + 10 + i;
    h.actorMP = -(base + 20 + i);
    for (int k = 0; k < 3; ++k) {
      h.rawHP[k] = base + 100 + 10 * i + k;
      h.rawMP[k] = base + 200 + 10 * i + k;
      h.clampedHP[k] = base + 300 + 10 * i + k;
      h.clampedMP[k] = -(base + 400 + 10 * i + k);
      h.happened[k] = static_cast<uint8_t>((i + k) % 2);
    }
    h.landed = static_cast<uint8_t>(i % 2 == 0);
    h.outcome = i % 3;
    s.rows.push_back(h);
  }
  for (int k = 0; k < 3; ++k) {
    s.codes[k] = base + 40 + k;
    s.chances[k] = base + 50 + k;
  }
  return s;
}

TEST(CombatRecordImage, ResultFieldsSitAtTheirOffsets) {
  const Bytes image = AttackResultToImage(DistinctResult(1000));
  // 88 words and 20 single bytes make 352 + 20 = 372, so the image has no padding.
  ASSERT_EQ(image.size(), 372u);
  EXPECT_EQ(image, fx::BuildAttackResultImage(DistinctSpec(1000)));
}

TEST(CombatRecordImage, WholeRecordWithNamesResultsAndExperience) {
  CombatRecord r;
  r.actor = 7;
  r.kind = 6;
  r.counterattack = 1;
  std::strcpy(r.quickName.data(), "Easy003L");
  std::strcpy(r.sceneName.data(), "S005012");
  std::strcpy(r.counterName.data(), "Fgb004");
  clProcess screen;
  r.returnScreen = &screen;  // never part of the image
  r.targetCount = 36;
  // The offsets inside a result stay below 1000, so steps of 1000 keep the numbers of neighbouring
  // results apart.
  for (int i = 0; i < 36; ++i) r.results[i] = DistinctResult(i * 1000);
  r.exp = 130;
  r.expReceiver = 7;

  fx::CombatSpec s;
  s.actor = 7;
  s.kind = 6;
  s.counterattack = 1;
  s.quickName = "Easy003L";
  s.sceneName = "S005012";
  s.counterName = "Fgb004";
  s.targetCount = 36;
  for (int i = 0; i < 36; ++i) s.results.push_back(DistinctSpec(i * 1000));
  s.exp = 130;
  s.receiver = 7;

  const Bytes image = CombatRecordToImage(r);
  // The 36 results take 36 x 372 = 13392 bytes, which leaves 73 for the other fields.
  ASSERT_EQ(image.size(), 13465u);
  EXPECT_EQ(image, fx::BuildCombatRecordImage(s));
}

TEST(CombatRecordImage, ActionRequestIsTwentySixWords) {
  EXPECT_EQ(sizeof(ActionRequestRecord), 26 * sizeof(int32_t));
  ActionRequestRecord q;
  // Reading the request as an array of words works because it is exactly 26 words long; a field of
  // another size would shift the positions below.
  const auto* words = reinterpret_cast<const int32_t*>(&q);
  q.attackTargetX = 11;
  q.attackStartX = 13;
  q.skillPos = 14;
  q.itemValue = 25;
  EXPECT_EQ(words[6], 11);   // attack target x before start x
  EXPECT_EQ(words[8], 13);
  EXPECT_EQ(words[12], 14);
  EXPECT_EQ(words[25], 25);
}

}  // namespace
