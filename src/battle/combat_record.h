// The records of one battle action: what is asked for (ActionRequestRecord),
// what one action does to one target (AttackResultRecord, every die already
// rolled) and the whole description of the action that the combat scene and
// the quick map animation play (CombatRecord).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/types.h"

class clProcess;

// Per hit (5) and outcome (0 normal, 1 critical, 2 special).
constexpr int32_t kMaxHits = 5;
constexpr int32_t kOutcomes = 3;
constexpr int32_t kEffectSlots = 3;
using HitValues = std::array<std::array<int32_t, kOutcomes>, kMaxHits>;

// What an action is. All fields are signed 32-bit, in this order.
struct ActionRequestRecord {
  static constexpr int32_t kFields = 26;
  enum Kind : int32_t { kNone = 0, kAttack = 1, kSkill = 2, kItem = 3 };

  int32_t actor = 0;
  std::array<int32_t, 4> aiParams{};
  int32_t kind = kNone;
  // Attack: aimed tile (for a strip weapon, attack target x holds the strip
  // direction 1-4 in its low byte), tile acted from, the computer's worth.
  int32_t attackTargetX = 0, attackTargetY = 0;
  int32_t attackStartX = 0, attackStartY = 0;
  int32_t attackScore = 0, attackValue = 0;
  // Skill: position in the learned-skill list; for a strip, target x holds
  // the direction.
  int32_t skillPos = 0;
  int32_t skillStartX = 0, skillStartY = 0;
  int32_t skillTargetX = 0, skillTargetY = 0;
  int32_t skillScore = 0, skillValue = 0;
  // Item: bag slot of the actor.
  int32_t itemSlot = 0;
  int32_t itemStartX = 0, itemStartY = 0;
  int32_t itemTargetX = 0, itemTargetY = 0;
  int32_t itemScore = 0, itemValue = 0;
};

// The rolled result of one action on one target.
struct AttackResultRecord {
  static constexpr size_t kSize = 372;

  int32_t target = 0;
  int32_t hitChance = 0;     // percent
  int32_t normalChance = 0;  // percent chances of a landed hit's outcome
  int32_t criticalChance = 0;
  int32_t specialChance = 0;
  int32_t hits = 0;          // 1-5
  int32_t drain = 0;         // percent of a hit's change that drains go to the actor
  std::array<int32_t, kMaxHits> actorHP{};  // added to the actor's HP with each hit
  std::array<int32_t, kMaxHits> actorMP{};
  HitValues rawHP{};      // HP the target loses (negative heals)
  HitValues rawMP{};
  HitValues clampedHP{};  // limited to what the target can lose or gain
  HitValues clampedMP{};
  std::array<int32_t, kEffectSlots> effectCode{};    // -1 none
  std::array<int32_t, kEffectSlots> effectChance{};  // percent
  std::array<uint8_t, kMaxHits> landed{};
  std::array<std::array<uint8_t, kEffectSlots>, kMaxHits> happened{};
  std::array<int32_t, kMaxHits> outcome{};  // 0 normal, 1 critical, 2 special
};

// Byte offsets of the result image.
namespace attack_offset {
constexpr size_t kTarget = 0, kHitChance = 4, kNormal = 8, kCritical = 12, kSpecial = 16, kHits = 20, kDrain = 24,
                 kActorHP = 28, kActorMP = 48, kRawHP = 68, kRawMP = 128, kClampedHP = 188, kClampedMP = 248,
                 kEffectCode = 308, kEffectChance = 320, kLanded = 332, kHappened = 337, kOutcome = 352;
}

// The description of one action, built by clScene::GetCombatData.
struct CombatRecord {
  static constexpr size_t kSize = 13465;
  static constexpr int32_t kMaxTargets = 36;
  static constexpr int32_t kNameBytes = 17;
  using Name = std::array<char, kNameBytes>;

  int32_t actor = 0;
  uint8_t kind = 0;         // 0 attack, 1 item, otherwise the skill's presentation kind
  uint8_t counterattack = 0;  // 1: the first target strikes back (its result is result 1)
  Name quickName{};         // quick map animation
  Name sceneName{};         // combat scene description file
  Name counterName{};       // counterattack scene description file
  clProcess* returnScreen = nullptr;  // becomes current when the playback ends
  int32_t targetCount = 0;
  std::array<AttackResultRecord, kMaxTargets> results{};
  int32_t exp = 0;
  int32_t expReceiver = -1;  // -1 none
};

namespace combat_offset {
constexpr size_t kActor = 0, kKind = 4, kCounter = 5, kQuickName = 6, kSceneName = 23, kCounterName = 40,
                 kReturnScreen = 57, kTargetCount = 61, kResults = 65, kExp = 13457, kExpReceiver = 13461;
}

// Byte images, written field by field (little-endian, no padding).
Bytes AttackResultToImage(const AttackResultRecord& r);
void WriteAttackResult(const AttackResultRecord& r, Bytes& out, size_t offset);
// The return screen is written as four zero bytes.
Bytes CombatRecordToImage(const CombatRecord& r);
