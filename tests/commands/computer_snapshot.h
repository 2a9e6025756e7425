// What one computer decision leaves behind, for comparing two ways of
// making it: the request, the queue and state, the work range and combat
// record images, every unit's save image, the random draws and the value
// that comes next, the log lines pushed and the log's lines.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "battle/range.h"
#include "battle/scene.h"
#include "commands/computer_turn.h"
#include "data/chest.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/log_count.h"
#include "engine/random.h"

namespace cpt {

struct DecisionSnapshot {
  std::vector<std::pair<std::string, std::vector<int64_t>>> fields;

  void Add(const std::string& name, std::vector<int64_t> v) { fields.emplace_back(name, std::move(v)); }
  template <typename Container>
  void AddBytes(const std::string& name, const Container& bytes) {
    std::vector<int64_t> v(bytes.begin(), bytes.end());
    fields.emplace_back(name, std::move(v));
  }

  // "" when equal, else the first differing field and position.
  static std::string FirstDifference(const DecisionSnapshot& a, const DecisionSnapshot& b) {
    if (a.fields.size() != b.fields.size()) return "field count";
    for (size_t f = 0; f < a.fields.size(); ++f) {
      const auto& [name, va] = a.fields[f];
      const auto& vb = b.fields[f].second;
      if (va.size() != vb.size()) return name + " size " + std::to_string(va.size()) + " vs " + std::to_string(vb.size());
      for (size_t i = 0; i < va.size(); ++i) {
        if (va[i] != vb[i]) {
          std::ostringstream s;
          s << name << "[" << i << "] " << va[i] << " vs " << vb[i];
          return s.str();
        }
      }
    }
    return "";
  }
};

// Taken right after a decision; drawStart and logStart are the counts before it.
inline DecisionSnapshot TakeSnapshot(uint64_t drawStart, uint64_t logStart) {
  DecisionSnapshot s;
  const ActionRequestRecord& r = gComputerTurn.GetRequest();
  s.Add("request", {r.actor, r.aiParams[0], r.aiParams[1], r.aiParams[2], r.aiParams[3], r.kind, r.attackTargetX,
                    r.attackTargetY, r.attackStartX, r.attackStartY, r.attackScore, r.attackValue, r.skillPos,
                    r.skillStartX, r.skillStartY, r.skillTargetX, r.skillTargetY, r.skillScore, r.skillValue,
                    r.itemSlot, r.itemStartX, r.itemStartY, r.itemTargetX, r.itemTargetY, r.itemScore, r.itemValue});
  std::vector<int64_t> queue;
  for (int32_t i = 0; i < gComputerTurn.GetQueueLength(); ++i) queue.push_back(gComputerTurn.GetQueued(i));
  s.Add("queue", queue);
  s.Add("state", {gComputerTurn.GetState(), gComputerTurn.GetQueuePos(), gComputerTurn.GetUnit()});
  s.AddBytes("work range", RangeDataToImage(gComputerTurn.WorkRange()));
  s.AddBytes("combat record", CombatRecordToImage(gComputerTurn.GetRecord()));
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    Bytes image(static_cast<size_t>(clIcon::kSaveSize));
    gScene.GetIcon(i)->Save(image, 0);
    s.AddBytes("unit " + std::to_string(i), image);
  }
  s.Add("draws", {static_cast<int64_t>(RandomDrawCount() - drawStart)});
  s.Add("next value", {Random()});
  s.Add("log pushes", {static_cast<int64_t>(GetLogPushCount() - logStart)});
  for (int i = 0; i < kLogLines; ++i) s.AddBytes("log line " + std::to_string(i), GetLogLine(i));
  return s;
}

// FNV-1a (64 bits) of the battle's whole state: the campaign record, every
// unit's save image, the chests, the flags, the phase, the frame count, the
// draws of the random generator and the log.
class StateHasher {
 public:
  void Add(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 1099511628211ull;
    }
  }
  void Add(int64_t v) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
    Add(b, 8);
  }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

inline uint64_t StateHash() {
  StateHasher h;
  Bytes campaign(CampaignRecord::kSize);
  gScene.SaveCampaign(campaign, 0);
  h.Add(campaign.data(), campaign.size());
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    Bytes image(static_cast<size_t>(clIcon::kSaveSize));
    gScene.GetIcon(i)->Save(image, 0);
    h.Add(image.data(), image.size());
  }
  for (int32_t i = 0; i < gScene.GetChestCount(); ++i) {
    Bytes image(ChestRecord::kSize);
    gScene.GetChest(i)->Save(image, 0);
    h.Add(image.data(), image.size());
  }
  uint8_t flags[clFlagMap::kBitBytes];
  gFlagMap.SaveBits(flags);
  h.Add(flags, sizeof flags);
  h.Add(gScene.GetPhase());
  h.Add(gFrameCount);
  h.Add(static_cast<int64_t>(RandomDrawCount()));
  for (int i = 0; i < kLogLines; ++i) {
    const std::string line = GetLogLine(i);
    h.Add(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    h.Add(static_cast<int64_t>(line.size()));
  }
  return h.Value();
}

}  // namespace cpt
