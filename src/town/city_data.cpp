// The town's part of saved games: the record of town, party, campaign record
// and story flags that slot files hold and battle saves begin with.
#include <cstdio>
#include <optional>

#include "battle/saved_game.h"
#include "battle/scene.h"
#include "data/flagmap.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "battle/entry_points.h"
#include "town/city.h"
#include "town/title.h"

int32_t clCity::GetDataSize() const { return static_cast<int32_t>(saved_game::RecordSize(memberCount_)); }

void clCity::SaveData(Bytes& out) {
  using namespace saved_game;
  out.assign(RecordSize(memberCount_), 0);
  WriteI32(out, kTownAt, townNumber_);
  WriteI32(out, kCountAt, memberCount_);
  CampaignRecord campaign = gScene.GetCampaign();
  campaign.townScene = scene_;
  gScene.SetCampaign(campaign);
  gScene.SaveCampaign(out, kCampaignAt);
  for (int32_t k = 0; k < memberCount_; ++k)
    party_[static_cast<size_t>(k)].Save(out, kMembersAt + kMemberSize * static_cast<size_t>(k));
  gFlagMap.SaveBits(out.data() + RecordSize(memberCount_) - kFlagBytes);
}

bool clCity::CheckData(ByteSpan file) {
  using namespace saved_game;
  const size_t size = CheckRecord(file);
  if (size == 0 || size != file.size()) return false;
  return TownStands(ReadI32(file, kTownAt));
}

void clCity::RestoreData(ByteSpan record) {
  using namespace saved_game;
  const int32_t n = ReadI32(record, kCountAt);
  if (n < 0 || n > kMaxMembers || RecordSize(n) > record.size()) return;
  memberCount_ = n;
  gScene.LoadCampaign(record.subspan(kCampaignAt, CampaignRecord::kSize));
  for (int32_t k = 0; k < n; ++k)
    party_[static_cast<size_t>(k)].Load(record.subspan(kMembersAt + kMemberSize * static_cast<size_t>(k), kMemberSize),
                                        nullptr, nullptr);
  gFlagMap.LoadBits(record.data() + RecordSize(n) - kFlagBytes);
}

bool clCity::LoadData(ByteSpan record) {
  using namespace saved_game;
  if (!CheckData(record)) return false;
  const int32_t town = ReadI32(record, kTownAt);
  LoadCity(town);
  if (!HasScript() || townNumber_ != town || gEngine.GetProcess() != this) return false;
  // Only a town that stands replaces the title.
  gTitle.Release();
  RestoreData(record);
  EnterScene(ReadI32(record, kTownSceneAt));
  return true;
}

namespace {

// The town as the battle saves see it.
class TownSavedGame : public SavedGameHost {
 public:
  PartyList& GetParty() override { return gCity; }
  void SaveGame(Bytes& out) override { gCity.SaveData(out); }
  // A resumed battle keeps the town it was left from, so that the battle
  // saves made from it name that town again (and not the title's 0 of a
  // battle resumed from the title at start).
  void RestoreGame(ByteSpan record) override {
    gCity.RestoreData(record);
    gCity.KeepTownNumber(saved_game::ReadI32(record, saved_game::kTownAt));
  }
  void ReleaseTitle() override { gTitle.Release(); }
};
TownSavedGame gTownSavedGame;

}  // namespace

SavedGameHost& TownSaves() { return gTownSavedGame; }

void InstallBattleSaves() {
  gBattleEntries.saveBattle = [](const char* slot) { return gScene.SaveBattle(slot, gTownSavedGame); };
  gBattleEntries.loadBattle = [](const char* slot) { return gScene.LoadBattle(slot, gTownSavedGame); };
}
