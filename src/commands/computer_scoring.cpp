// Scoring the skills and items a computer unit could use, the expected
// change of a predicted result and the worth of its status effects.
#include <algorithm>
#include <array>
#include <cstdint>

#include "battle/range.h"
#include "battle/scene.h"
#include "battle/support.h"
#include "commands/computer_internal.h"
#include "commands/computer_turn.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace choice {

namespace {
// Scores the skills and items a computer unit could use from the tiles it can walk to, and
// supplies the target collection, expected change and status worth behind that. ScoreUsable moves
// the actor's icon from tile to tile, lets choice::Targets find the units an aim hits, has the
// scene predict a result for each and sums these into a score and a value. Targets answers from
// tables in the shared Scratch, so it must be told through ActorMoved after each SetPos. The
// support refresh uses those tables until the object is destroyed, so only one may live at a time.
constexpr int32_t kMaxCollected = 80;  // as many as the scene's collection keeps
int32_t Attr(const clIcon& icon, int32_t no) { return icon.GetCharData()->GetData(no); }
}  // namespace

// Builds the tile table, the aura counts and the terrain flag once for a whole scoring pass, so
// that collections need no scan over the units. When fast_ is false nothing is registered and
// Collect passes its calls on to the scene.
Targets::Targets(int32_t actor) : actor_(actor), fast_(!IsChoicePlainWork()) {
  if (!fast_) return;
  Scratch& s = Work();
  columns_ = gScene.GetMapColumns();
  rows_ = gScene.GetMapRows();
  // The tile table holds 10000 entries, so a 100 by 100 map just fits. The limit of 255 units
  // keeps each index within the one-byte hit list of Collect and the carriers within their 256
  // entries. The product is taken in 64 bits so that it cannot overflow.
  if (columns_ < 1 || rows_ < 1 || int64_t{columns_} * rows_ > static_cast<int64_t>(s.tileUnit.size()) ||
      gScene.GetIconCount() > 255) {
    fast_ = false;
    return;
  }
  std::fill_n(s.tileUnit.begin(), columns_ * rows_, int16_t{-1});
  int32_t carriers = 0;
  // Running from the last unit down lets the lowest index overwrite the others: with units 3 and 7
  // on one tile, 3 remains.
  for (int32_t i = gScene.GetIconCount() - 1; i >= 0; --i) {
    const clIcon& icon = *gScene.GetIcon(i);
    if (Attr(icon, attr::kPresent) == 0) continue;
    const int32_t x = icon.GetX() / gSettings.tileWidth, y = icon.GetY() / gSettings.tileHeight;
    if (x >= 0 && x < columns_ && y >= 0 && y < rows_) s.tileUnit[static_cast<size_t>(y * columns_ + x)] = static_cast<int16_t>(i);
  }
  auras_ = true;
  std::fill_n(s.auras.begin(), 4 * columns_ * rows_, uint16_t{0});
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    const clIcon& icon = *gScene.GetIcon(i);
    const clCharData& c = *icon.GetCharData();
    const bool has10 = c.HasStateFlag(10), has11 = c.HasStateFlag(11);
    if (!has10 && !has11) continue;
    s.carriers[static_cast<size_t>(carriers++)] = i;
    // Only a present carrier of a side is anybody's opponent.
    const int32_t camp = c.GetData(attr::kPresent) != 0 ? c.GetData(attr::kCamp) : 0;
    if (camp < 1 || camp > 3) continue;
    // Each tile has four counters. Carriers of camp 3 use the pair at offset 0, those of camps 1
    // and 2 share the pair at offset 2.
    const int32_t side = camp == 3 ? 0 : 2;
    const int32_t x = icon.GetX() / gSettings.tileWidth, y = icon.GetY() / gSettings.tileHeight;
    // One counted carrier off the map turns the per-tile counts off for the whole pass; the
    // support refresh then gets the carrier list alone.
    if (x < 0 || x >= columns_ || y < 0 || y >= rows_) auras_ = false;
    if (i == actor_) actorSide_ = side, actor10_ = has10, actor11_ = has11;
    Reach(x, y, side, has10, has11, 1);
  }
  // The tables live in the static Scratch, so these pointers stay valid after the constructor
  // returns.
  SetSupportCarriers(s.carriers.data(), carriers);
  if (auras_) SetSupportAuras(SupportAuras{s.auras.data(), columns_, rows_});
  // One such tile is enough to set the flag, so both loops stop at the first. Without one, Collect
  // can skip its terrain checks.
  for (int32_t y = 0; y < rows_ && !oddTerrain_; ++y)
    for (int32_t x = 0; x < columns_ && !oddTerrain_; ++x)
      oddTerrain_ = gScene.GetLayerData(0, x, y) >= static_cast<uint32_t>(kRangeTerrainTypes);
}

// Takes the tables away from the support refresh, because they describe the units only as they
// stood during this pass and the next pass overwrites them.
Targets::~Targets() {
  if (!fast_) return;
  SetSupportCarriers(nullptr, 0);
  SetSupportAuras(SupportAuras{});
}

// Covers the diamond of tiles within kSupportAuraReach steps, clipped to the map. A call with
// delta -1 exactly undoes an earlier one with 1, provided the tile, side and flags are the same.
void Targets::Reach(int32_t x, int32_t y, int32_t side, bool has10, bool has11, int32_t delta) {
  uint16_t* counts = Work().auras.data();
  for (int32_t dy = -kSupportAuraReach; dy <= kSupportAuraReach; ++dy) {
    const int32_t ty = y + dy;
    if (ty < 0 || ty >= rows_) continue;
    const int32_t span = kSupportAuraReach - std::abs(dy);
    for (int32_t tx = std::max(0, x - span); tx <= std::min(columns_ - 1, x + span); ++tx) {
      // On a map 20 columns wide, tile (3, 2) starts at (2 * 20 + 3) * 4 = 172, so side 2 uses
      // counters 174 and 175.
      uint16_t* at = counts + (static_cast<size_t>(ty) * static_cast<size_t>(columns_) + static_cast<size_t>(tx)) * 4 +
                     static_cast<size_t>(side);
      if (has10) at[0] = static_cast<uint16_t>(at[0] + delta);
      if (has11) at[1] = static_cast<uint16_t>(at[1] + delta);
    }
  }
}

// Looks through the units again instead of just clearing the tile, since another unit may stand
// where the actor left. Stopping at the first match keeps the lowest index, as in the constructor.
void Targets::Refresh(int32_t x, int32_t y) {
  if (x < 0 || x >= columns_ || y < 0 || y >= rows_) return;
  int16_t found = -1;
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    const clIcon& icon = *gScene.GetIcon(i);
    if (Attr(icon, attr::kPresent) == 0) continue;
    if (icon.GetX() / gSettings.tileWidth == x && icon.GetY() / gSettings.tileHeight == y) {
      found = static_cast<int16_t>(i);
      break;
    }
  }
  Work().tileUnit[static_cast<size_t>(y * columns_ + x)] = found;
}

// Call this after the icon has been placed: the new tile is read from the icon, and only the old
// one comes from the caller. Both tiles are looked up again, as either may hold other units too.
void Targets::ActorMoved(int32_t fromX, int32_t fromY) {
  if (!fast_) return;
  const clIcon& icon = *gScene.GetIcon(actor_);
  const int32_t x = icon.GetX() / gSettings.tileWidth, y = icon.GetY() / gSettings.tileHeight;
  Refresh(fromX, fromY);
  Refresh(x, y);
  if (!auras_ || actorSide_ < 0) return;
  if (x < 0 || x >= columns_ || y < 0 || y >= rows_) {
    // The carrier left the map: the refresh scans again.
    auras_ = false;
    SetSupportAuras(SupportAuras{});
    return;
  }
  // The old reach is withdrawn before the new one is added; for a move onto the same tile the two
  // cancel out.
  Reach(fromX, fromY, actorSide_, actor10_, actor11_, -1);
  Reach(x, y, actorSide_, actor10_, actor11_, 1);
}

int32_t Targets::UnitAt(int32_t x, int32_t y) const {
  if (x < 0 || x >= columns_ || y < 0 || y >= rows_) return -1;
  return Work().tileUnit[static_cast<size_t>(y * columns_ + x)];
}

// Kind 4 narrows kind 2 to units whose IsEnd is set, and kinds 6 and 7 split the player icons of
// kinds 3 and 5 by their type attribute. An unlisted kind keeps nobody.
bool Targets::Keep(int32_t kind, int32_t u) const {
  switch (kind) {
    case 1: return gScene.AreOpponents(u, actor_);
    case 2: return gScene.AreSameSide(u, actor_);
    case 3:
    case 5: return gScene.IsPlayerIcon(u);
    case 6: return gScene.IsPlayerIcon(u) && Attr(*gScene.GetIcon(u), attr::kType) != 0;
    case 7: return gScene.IsPlayerIcon(u) && Attr(*gScene.GetIcon(u), attr::kType) == 0;
    case 4: return gScene.AreSameSide(u, actor_) && gScene.GetIcon(u)->IsEnd() != 0;
    case 8: return u != actor_;
    default: return false;
  }
}

int32_t Targets::Collect(int32_t aimX, int32_t aimY, RangeData& range) {
  ++Counted().collections;
  // The tables fit only a range with the map's own size. A strip brings the cells of a search
  // already counted, so only the other modes add one here.
  if (!fast_ || range.width != columns_ || range.height != rows_) {
    if (range.mode != 1) ++Counted().searches;
    return gScene.CollectTargets(actor_, aimX, aimY, range);
  }
  std::array<uint8_t, kMaxCollected> hit{};
  int32_t collected = 0;
  auto take = [&](int32_t x, int32_t y) {
    const int32_t u = UnitAt(x, y);
    // Once the list is full, further units are dropped, so the order in which tiles are visited
    // decides who is kept.
    if (u < 0 || u > 255 || collected >= kMaxCollected) return;
    if (Keep(range.targetKind, u)) hit[static_cast<size_t>(collected++)] = static_cast<uint8_t>(u);
  };
  if (range.mode == 1) {
    // A strip hits the cells of its own search.
    const int32_t n = std::clamp(range.count, 0, static_cast<int32_t>(range.resultX.size()));
    for (int32_t i = 0; i < n && collected < kMaxCollected; ++i)
      take(static_cast<int8_t>(range.resultX[static_cast<size_t>(i)]), static_cast<int8_t>(range.resultY[static_cast<size_t>(i)]));
  } else {
    // The area around the aim: with every entry cost 1 the search from the aim
    // lists the diamond of the radius, row by row. Where it would do more (other
    // costs, a tile it reports, no search at all) the search itself answers.
    const int32_t b = range.halfWidth < 0 ? 0 : range.halfWidth;
    bool plain = b > kRangeMaxBudget || aimX < 0 || aimX >= columns_ || aimY < 0 || aimY >= rows_ ||
                 std::any_of(range.entryCost.begin(), range.entryCost.end(), [](uint8_t c) { return c != 1; });
    // Every aim comes from the range's own cells, so the aim is always within reach.
    // The search also looks at the ring just outside the radius (a step it
    // cannot afford), and reports a terrain type above 15 at every look; on a
    // map without such a tile only the units in the area are looked for.
    bool any = false;
    // With odd terrain on the map and a radius of 2, tiles up to 3 steps away are checked for it.
    // Units on that outer ring do not count towards any.
    const int32_t tried = oddTerrain_ ? b + 1 : b;
    // Without odd terrain one unit in the area settles the question, and the loop ends; with it,
    // the rows must be checked until such a tile turns up.
    for (int32_t dy = -tried; dy <= tried && !plain && (oddTerrain_ || !any); ++dy) {
      const int32_t y = aimY + dy;
      if (y < 0 || y >= rows_) continue;
      const int32_t span = tried - std::abs(dy);
      for (int32_t x = std::max(0, aimX - span); x <= std::min(columns_ - 1, aimX + span); ++x) {
        if (oddTerrain_ && gScene.GetLayerData(0, x, y) >= static_cast<uint32_t>(kRangeTerrainTypes)) {
          plain = true;
          break;
        }
        if (std::abs(dy) + std::abs(x - aimX) <= b) any = any || UnitAt(x, y) >= 0;
      }
    }
    if (plain) {
      ++Counted().searches;
      return gScene.CollectTargets(actor_, aimX, aimY, range);
    }
    if (any) {
      // For a radius of 1 around (5, 5) the order is (5, 4), (4, 5), (5, 5), (6, 5), (5, 6).
      for (int32_t dy = -b; dy <= b; ++dy) {
        const int32_t y = aimY + dy;
        if (y < 0 || y >= rows_) continue;
        const int32_t span = b - std::abs(dy);
        for (int32_t x = std::max(0, aimX - span); x <= std::min(columns_ - 1, aimX + span); ++x) take(x, y);
      }
    }
  }
  // Only the path and its length are written here, so the callers can go on reading aims from the
  // range's result cells.
  for (int32_t i = 0; i < collected; ++i) range.path[static_cast<size_t>(i)] = hit[static_cast<size_t>(i)];
  range.pathLength = collected;
  return collected;
}

}  // namespace choice

bool clComputerTurn::ScoreSkills() { return ScoreUsable(false); }

bool clComputerTurn::ScoreItems() { return ScoreUsable(true); }

// One body serves both kinds: the references select the skill or the item fields of request_. The
// actor's icon is moved during the scoring and put back before the results are stored.
bool clComputerTurn::ScoreUsable(bool items) {
  int32_t& outPos = items ? request_.itemSlot : request_.skillPos;
  int32_t& outStartX = items ? request_.itemStartX : request_.skillStartX;
  int32_t& outStartY = items ? request_.itemStartY : request_.skillStartY;
  int32_t& outTargetX = items ? request_.itemTargetX : request_.skillTargetX;
  int32_t& outTargetY = items ? request_.itemTargetY : request_.skillTargetY;
  int32_t& outScore = items ? request_.itemScore : request_.skillScore;
  int32_t& outValue = items ? request_.itemValue : request_.skillValue;
  // Cleared before the early returns, which leave the position and target fields untouched.
  // ChooseAction turns down a score of 0 before it would use them.
  outScore = 0;
  outValue = 0;
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) return false;
  clCharData& actor = *icon->GetCharData();
  icon->GetMoveRange(work_);
  choice::Search(work_);
  const int32_t cells = std::min(work_.count, kRangeMaxResults);
  if ((!items && actor.GetData(attr::kSkillCount) < 1) || cells <= 0) return false;
  choice::Scratch& s = choice::Work();
  for (int32_t n = 0; n < cells; ++n) {
    s.cellX[static_cast<size_t>(n)] = static_cast<int8_t>(work_.resultX[static_cast<size_t>(n)]);
    s.cellY[static_cast<size_t>(n)] = static_cast<int8_t>(work_.resultY[static_cast<size_t>(n)]);
  }
  // The home position is kept as the icon's own coordinates, not as a tile, so that it is restored
  // exactly.
  const int32_t homeX = icon->GetX(), homeY = icon->GetY();
  const int32_t startX = work_.startX, startY = work_.startY;
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  bool healing = false;
  int64_t bestScore = 0, bestValue = 0;
  int32_t bestPos = -1, bestCX = 0, bestCY = 0, bestTX = 0, bestTY = 0;
  choice::Targets targets(unit_);
  RangeData& ar = s.aim;
  const bool plain = IsChoicePlainWork();
  // The actor's nearest opponent from the tile it stands on, -1 not yet known.
  int32_t nearest = -1;

  // One aim of candidate k (a learned-skill position or a bag slot) from (cx, cy).
  auto evaluate = [&](int32_t k, int32_t id, int32_t cx, int32_t cy, int32_t aimX, int32_t aimY) {
    int64_t score = 0, value = 0, bonus = 0;
    bool useful = false;
    const int32_t hit = targets.Collect(aimX, aimY, ar);
    if (hit == 0) return;
    for (int32_t h = 0; h < hit; ++h) {
      const int32_t u = ar.path[static_cast<size_t>(h)];
      if (IsPreferredTarget(u)) bonus += 10;
      AttackResultRecord& rec = s.result;
      if (items)
        gScene.CalcItemDamage(id, unit_, u, rec);
      else
        gScene.CalcSkillDamage(id, unit_, u, rec);
      // r is the raw expected change and c the one limited to what the target can lose or regain.
      // They differ when the limit cuts in: 50 raw against 30 HP at a certain hit gives r = 50 and
      // c = 30.
      const int64_t r = int64_t{ExpectedChange(rec, false)} * rec.hitChance / 100;
      const int64_t c = int64_t{ExpectedChange(rec, true)} * rec.hitChance / 100;
      const bool same = gScene.AreSameSide(unit_, u);
      if (r > 0) {
        // Assigned, not added: several harmed units still score 60 together, and their number
        // shows only in the bonus and the value. ScoreAttack adds its scores up instead.
        score = 60;
        if (items) {
          if (r != c) bonus += 12;
          if (c > 0) value += c;
        } else {
          // Going past the limit on a unit of the own side costs 11 points. If that is all the
          // skill does, the 15 for not being useful goes too: 60 - 11 - 15 = 34.
          if (r != c) bonus += same ? -11 : 12;
          if (c > 0) {
            if (!same) {
              value += c;
              useful = true;
            } else {
              value -= c;
            }
          }
          // A counter is weighed only when the limit did not cut in, and only for skills. Its
          // expected damage, scaled by its hit chance, lowers the value.
          if (r == c && gScene.CheckSkillCounter(id, cx, cy, u)) {
            AttackResultRecord& back = s.counter;
            gScene.ResolveAttack(u, unit_, back);
            value -= int64_t{ExpectedChange(back, false)} * back.hitChance / 100;
          }
        }
      } else if (r < 0) {
        healing = true;
        const clCharData& t = *gScene.GetIcon(u)->GetCharData();
        const int64_t hp = t.GetData(attr::kHP), base = t.GetData(attr::kBaseMaxHP);
        // With a base maximum of 100, HP 30 gives 61, which beats the usual 60. HP 40 adds 50, HP
        // 60 adds 20, HP 90 adds 15 and HP 100 nothing. These additions stop at 60, so two units
        // at HP 40 give 60, not 100.
        if (score < 61) {
          if (hp < base / 3) {
            score = 61;
          } else {
            if (hp < base / 2)
              score += 50;
            else if (hp < 3 * base / 4)
              score += 20;
            else if (hp != base)
              score += 15;
            if (score > 60) score = 60;
          }
        }
        useful = true;
        // c is zero or negative here, so this adds the amount really restored; healing beyond the
        // maximum earns nothing.
        value -= c;
      }
      const int64_t st = StatusValue(rec);
      if (st > 0) {
        if (items) {
          if (score < 60) score = 60;
        } else {
          // A skill that works by status alone reaches 60 only when it hits at least three units;
          // an item reaches it with one.
          if (hit > 2 && score < 60) score = 60;
          if (r == 0) useful = true;
        }
        value += st;
      }
    }
    score += bonus;
    if (!items && !useful) score -= 15;
    if (healing) {
      // The distance depends on the tile stood on alone: one scan a tile.
      if (plain || nearest < 0) nearest = gScene.NearestOpponentDistance(unit_);
      // A greater distance raises the value, so among equal scores a tile farther from the
      // opponents gains.
      value += nearest;
    }
    // Of two skills that are otherwise equal, the cheaper one keeps the higher value.
    if (!items && SkillData.GetData(id, skillcmd::kCostKind) == 0) value -= SkillData.GetData(id, skillcmd::kCost);
    // The value must be strictly greater on an equal score, so the first of equal candidates
    // stays.
    if (score > bestScore || (score == bestScore && value > bestValue)) {
      bestScore = score;
      bestValue = value;
      bestPos = k;
      bestCX = cx;
      bestCY = cy;
      bestTX = aimX;
      bestTY = aimY;
    }
  };

  const int32_t candidates =
      items ? icon->GetItemCount()
            : std::min(actor.GetData(attr::kSkillCount), static_cast<int32_t>(clCharData::kMaxSkills));
  for (int32_t n = 0; n < cells; ++n) {
    const int32_t cx = s.cellX[static_cast<size_t>(n)], cy = s.cellY[static_cast<size_t>(n)];
    const int32_t moved = cx == startX && cy == startY ? 0 : 1;
    // The old tile must be read before SetPos, as ActorMoved can no longer find it from the icon.
    const int32_t fromX = icon->GetX() / tw, fromY = icon->GetY() / th;
    // The icon really stands on the candidate tile while it is scored, so scene calls that read
    // its position work from there.
    icon->SetPos(cx * tw, cy * th);
    targets.ActorMoved(fromX, fromY);
    // The stored distance belonged to the previous tile.
    nearest = -1;
    for (int32_t k = 0; k < candidates; ++k) {
      if (items ? !icon->CanUseItem(k, moved) : !actor.CanUseSkill(k, moved)) continue;
      const int32_t id = items ? icon->GetItem(k) : actor.GetSkill(k);
      if (items)
        icon->GetItemRange(k, ar);
      else
        icon->GetSkillRange(k, ar);
      ar.startX = cx;
      ar.startY = cy;
      if (ar.mode == 1) {
        for (uint8_t facing : choice::kStripFacings) {
          ar.facing = facing;
          choice::Search(ar);
          evaluate(k, id, cx, cy, facing, cy);
        }
        continue;
      }
      choice::Search(ar);
      const int32_t aims = std::min(ar.count, kRangeMaxResults);
      for (int32_t t = 0; t < aims; ++t) {
        evaluate(k, id, cx, cy, static_cast<int8_t>(ar.resultX[static_cast<size_t>(t)]),
                 static_cast<int8_t>(ar.resultY[static_cast<size_t>(t)]));
      }
    }
  }
  // The same three steps as in the loop bring the icon home and the tile and aura tables back in
  // line with it.
  const int32_t lastX = icon->GetX() / tw, lastY = icon->GetY() / th;
  icon->SetPos(homeX, homeY);
  targets.ActorMoved(lastX, lastY);
  outPos = bestPos;
  outStartX = bestCX;
  outStartY = bestCY;
  outTargetX = bestTX;
  outTargetY = bestTY;
  outScore = choice::Clamp32(bestScore);
  outValue = choice::Clamp32(bestValue);
  return bestScore != 0;
}

// Averages the three outcomes of each hit by their percentages and adds up the hits, HP and MP
// together. One hit with raw HP changes of 40, 80 and 0 at 70, 20 and 10 percent gives (2800 +
// 1600) / 100 = 44. Losses are positive and gains negative.
int32_t clComputerTurn::ExpectedChange(const AttackResultRecord& r, bool capped) const {
  const std::array<int32_t, kOutcomes> pct{r.normalChance, r.criticalChance, r.specialChance};
  // A wrong total is only logged; the calculation goes on with the percentages as they are.
  if (int64_t{pct[0]} + pct[1] + pct[2] != 100) {
    AddLogLinef(-1, "警告: 傷害值比率的總和不是100: %d, %d, %d", pct[0], pct[1], pct[2]);
  }
  // Keeps the loops inside the result tables, whatever hit count the record holds.
  const int32_t hits = std::clamp(r.hits, 0, kMaxHits);
  if (!capped) {
    int64_t sum = 0;
    for (int32_t i = 0; i < hits; ++i)
      for (int32_t k = 0; k < kOutcomes; ++k)
        sum += (int64_t{r.rawHP[static_cast<size_t>(i)][static_cast<size_t>(k)]} +
                r.rawMP[static_cast<size_t>(i)][static_cast<size_t>(k)]) *
               pct[static_cast<size_t>(k)];
    return choice::Clamp32(sum / 100);
  }
  int64_t hp = 0, mp = 0;
  for (int32_t i = 0; i < hits; ++i) {
    for (int32_t k = 0; k < kOutcomes; ++k) {
      hp += int64_t{r.clampedHP[static_cast<size_t>(i)][static_cast<size_t>(k)]} * pct[static_cast<size_t>(k)];
      mp += int64_t{r.clampedMP[static_cast<size_t>(i)][static_cast<size_t>(k)]} * pct[static_cast<size_t>(k)];
    }
  }
  hp /= 100;
  mp /= 100;
  // Without a valid target index there is nothing to limit against, and the averages are returned
  // as they are.
  if (const clIcon* target = r.target >= 0 && r.target < gScene.GetIconCount() ? gScene.GetIcon(r.target) : nullptr) {
    const clCharData& t = *target->GetCharData();
    // What the target has to lose, and the room below its base maximum (never below 0).
    auto limit = [](int64_t part, int64_t have, int64_t maximum) {
      // With 30 of 100 left, a loss of 50 becomes 30 and a gain of 90 becomes 70. A unit already
      // above its base maximum has no room, so a gain counts as 0.
      const int64_t room = std::max<int64_t>(0, maximum - have);
      if (part > 0 && part > have) return have;
      if (part < 0 && -part > room) return -room;
      return part;
    };
    hp = limit(hp, t.GetData(attr::kHP), t.GetData(attr::kBaseMaxHP));
    mp = limit(mp, t.GetData(attr::kMP), t.GetData(attr::kBaseMaxMP));
  }
  return choice::Clamp32(hp + mp);
}

int32_t clComputerTurn::StatusValue(const AttackResultRecord& r) const {
  const clIcon* icon = r.target >= 0 && r.target < gScene.GetIconCount() ? gScene.GetIcon(r.target) : nullptr;
  if (icon == nullptr) return 0;
  const clCharData& t = *icon->GetCharData();
  auto a = [&](int32_t no) { return int64_t{t.GetData(no)}; };
  auto on = [&](int32_t status) { return t.GetData(status) != 0; };
  int64_t sum = 0;
  // An effect is worth something only where it would change the target. Codes 9 and 26 are a
  // mirrored pair: the first counts while attribute 69 is zero, the second while it is set. Codes
  // 11, 12, 28 and 29 also require the target to have a skill of the matching type.
  for (size_t k = 0; k < kEffectSlots; ++k) {
    int64_t w = 0;
    switch (r.effectCode[k]) {
      case 9: w = on(69) ? 0 : 4 * a(18) / 10; break;
      case 10: w = on(70) ? 0 : a(48); break;
      case 11: w = !on(74) && HasSkillOfType(r.target, 0) ? a(19) : 0; break;
      case 12: w = !on(75) && HasSkillOfType(r.target, 1) ? a(19) : 0; break;
      case 14: w = on(77) ? 0 : 4 * a(18) / 10; break;
      case 15: w = on(78) ? 0 : 4 * a(20) / 10; break;
      case 16: w = a(47) < 1 ? 50 : 0; break;
      case 17: w = a(43) < 101 ? a(48) / 2 : 0; break;
      case 18: w = a(46) < 101 ? a(54) / 2 : 0; break;
      case 19: w = a(44) < 101 ? a(49) / 2 : 0; break;
      case 20: w = a(45) < 1 ? 50 : 0; break;
      case 21: w = a(47) >= 0 ? 50 : 0; break;
      case 22: w = a(43) >= 100 ? a(48) / 2 : 0; break;
      case 23: w = a(46) >= 100 ? a(54) / 2 : 0; break;
      case 24: w = a(44) >= 100 ? a(49) / 2 : 0; break;
      case 25: w = a(45) >= 0 ? 50 : 0; break;
      case 26: w = on(69) ? 4 * a(18) / 10 : 0; break;
      case 27: w = on(70) ? a(48) : 0; break;
      case 28: w = on(74) && HasSkillOfType(r.target, 0) ? a(19) : 0; break;
      case 29: w = on(75) && HasSkillOfType(r.target, 1) ? a(19) : 0; break;
      case 40: w = on(72) ? 0 : 4 * a(18) / 10; break;
      case 41: w = on(73) ? 0 : a(48); break;
      case 42: w = on(71) ? 0 : a(48); break;
      default: break;
    }
    // The chance grows with the number of hits but stops at 100: 40 percent over 3 hits counts as
    // 100, not 120. For code 9 with attribute 18 at 50, w is 20, and one hit at 50 percent adds
    // 10.
    const int64_t weight = std::clamp<int64_t>(int64_t{r.effectChance[k]} * r.hits, 0, 100);
    sum += weight * w / 100;
  }
  return choice::Clamp32(sum);
}
