// The combat scene's start, frame, end (with the counterattack), hit set-up,
// bank copies, reset and release.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/scene.h"
#include "combat/combat.h"
#include "combat/easyani.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/colorbox.h"
#include "engine/effectpool.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"

clCombat gCombat;

namespace {
// A unit by index without a log line for a missing one.
clIcon* FindUnit(int32_t n) { return n >= 0 && n < gScene.GetIconCount() ? gScene.GetIcon(n) : nullptr; }

// A record's 17-byte name, read within its field.
std::string FieldText(const CombatRecord::Name& name) {
  return std::string(name.data(), strnlen(name.data(), name.size()));
}
}  // namespace

// The limit is the record's capacity, not its targetCount, so a non-null result can still be a
// slot the attack did not fill.
const AttackResultRecord* clCombat::Result(int32_t t) const {
  if (t < 0 || t >= CombatRecord::kMaxTargets) return nullptr;
  return &record_.results[static_cast<size_t>(t)];
}

// A weapon number outside the item table gives kind 0 instead of an item lookup.
int32_t clCombat::WeaponKind(const clCharData* chr) const {
  const int32_t weapon = chr->GetData(attr::kWeapon);
  return weapon >= 0 && weapon < ItemData.GetCount() ? ItemData.GetData(weapon, itemcmd::kAnimation) : 0;
}

// Needs record_.actor set beforehand. A missing unit gives names_[2] the value 0.
void clCombat::SetActorNames() {
  names_[1] = gScene.GetIconNum(record_.actor);
  const clIcon* actor = FindUnit(record_.actor);
  names_[2] = actor != nullptr ? WeaponKind(actor->GetCharData()) : 0;
}

// Kinds 1, 2 and 7 go to the quick animation; other kinds are checked, copied into record_ and
// loaded as a full scene. The process is switched only at the very end, so a missing unit or a
// failed load leaves the caller's process in place, although record_ and names_ have already
// changed.
void clCombat::Start(const CombatRecord* record) {
  if (record == nullptr) {
    AddLogLine("無效戰鬥資料", -1);
    return;
  }
  if (record->kind == 1 || record->kind == 2 || record->kind == 7) {
    // The quick map animation holds the caller's record itself; when it
    // cannot start, the caller stays current.
    gEasyAni.Open(const_cast<CombatRecord*>(record));
    return;
  }
  // results[0] is read below without another check, so at least one target is required.
  if (record->targetCount < 1 || record->targetCount > CombatRecord::kMaxTargets) {
    AddLogLine("無效戰鬥資料", -1);
    return;
  }
  transition_ = "";
  clIcon* actor = gScene.GetIcon(record->actor);
  if (actor != nullptr) {
    transition_ = actor->GetCharData()->GetData(attr::kCamp) == 3 ? "L1.fbx" : "R1.fbx";
    gEngine.LoadTransition(transition_);
  }
  // A private copy is needed because EndScene rewrites actor and results for the counterattack.
  record_ = *record;
  cameraX_ = cameraY_ = 0;
  // Forces a terminator into the last byte, so reading quickName as a C string stops within its
  // field.
  record_.quickName[CombatRecord::kNameBytes - 1] = 0;
  names_.fill(0);
  names_[1] = gScene.GetIconNum(record_.actor);
  if (actor == nullptr) return;
  names_[2] = WeaponKind(actor->GetCharData());
  const clIcon* first = gScene.GetIcon(record_.results[0].target);
  if (first == nullptr) return;
  // The lower limit of 1 keeps the divisions below from dividing by zero.
  const int32_t tw = std::max(gSettings.tileWidth, 1), th = std::max(gSettings.tileHeight, 1);
  // Pixel position divided by tile size gives the map cell: x 100 with 48-pixel tiles is column 2.
  const int32_t actorBack = static_cast<int32_t>(gScene.GetLayerData(1, actor->GetX() / tw, actor->GetY() / th));
  const int32_t targetBack = static_cast<int32_t>(gScene.GetLayerData(1, first->GetX() / tw, first->GetY() / th));
  const bool enemy = actor->GetCharData()->GetData(attr::kCamp) == 3;
  // Camp 3 swaps the two backgrounds. An actor of camp 3 on 5 attacking a target on 8 gives
  // names_[3] = 8 and names_[4] = 5, hence "Back008" and "Back005".
  names_[3] = enemy ? targetBack : actorBack;
  names_[4] = enemy ? actorBack : targetBack;
  std::snprintf(ownBack_.data(), ownBack_.size(), "Back%03d", names_[3]);
  std::snprintf(enemyBack_.data(), enemyBack_.size(), "Back%03d", names_[4]);
  if (!LoadCAI(FieldText(record_.sceneName).c_str())) return;
  params_[4] = record_.targetCount;
  hit_ = 0;
  params_[5] = record_.results[0].hits;
  SetupHit(target_, 0);
  gShowCursor = 0;
  gEngine.SetProcess(this);
}

// Binds both panels and fills the condition parameters for hit h of target t. An index out of
// range changes nothing; a missing target leaves the own panel bound but the opponent panel and
// params_ as they were.
void clCombat::SetupHit(int32_t t, int32_t h) {
  if (t < 0 || t >= kSetupTargets) return;
  const AttackResultRecord& r = record_.results[static_cast<size_t>(t)];
  if (h < 0 || h >= r.hits || h >= kMaxHits) return;
  const clIcon* actor = FindUnit(record_.actor);
  if (actor == nullptr) return;
  // The panels take a loss as a positive change, so the recorded value is negated: -20 becomes 20.
  // Going through 64 bits keeps the negation of the smallest int32_t from overflowing.
  own_.BindUnit(actor->GetCharData(), static_cast<int32_t>(-int64_t{r.actorHP[static_cast<size_t>(h)]}),
                static_cast<int32_t>(-int64_t{r.actorMP[static_cast<size_t>(h)]}));
  const clIcon* target = FindUnit(r.target);
  if (target == nullptr) return;
  const int32_t hp = clScene::GetHitHpDamage(r, h), mp = clScene::GetHitMpDamage(r, h);
  opponent_.BindUnit(target->GetCharData(), hp, mp);
  const auto& happened = r.happened[static_cast<size_t>(h)];
  params_[0] = happened[0] != 0 || happened[1] != 0 || happened[2] != 0 ? 1 : 0;
  params_[1] = r.landed[static_cast<size_t>(h)] != 0 ? 1 : 0;
  // Set when the damage reaches the target's current HP: with 40 HP, damage 40 gives 1 and 39
  // gives 0.
  params_[3] = hp >= target->GetCharData()->GetData(attr::kHP) ? 1 : 0;
  params_[6] = r.outcome[static_cast<size_t>(h)];
}

void clCombat::ApplyCurrentHit() {
  if (const AttackResultRecord* r = Result(target_)) gScene.SetDamage(record_.actor, *r, hit_);
}

// Switches every file bank to copy n. A bad index releases the whole scene, so after false no
// layer, piece or bank pointer taken earlier may be used.
bool clCombat::GetAni(int32_t n) {
  if (n < 0 || n >= copies_) {
    AddLogLinef(-1, "clCombat::GetAni: 範圍錯誤%d", n);
    Release();
    return false;
  }
  for (AniFile& f : files_) {
    const auto& image = f.copies[static_cast<size_t>(n)];
    // A file without this copy keeps the image its bank already has.
    if (image) f.bank.Attach(image, false);
  }
  return true;
}

// Does for the layers what GetAni does for the banks, with the same release on a bad index.
// layerFiles_ runs parallel to layers_ and tells which file each layer takes its image from;
// AttachImage also marks the layer's frame as unread.
bool clCombat::RestoreAni(int32_t n) {
  if (n < 0 || n >= copies_) {
    AddLogLinef(-1, "clCombat::RestoreAni: 範圍錯誤%d", n);
    Release();
    return false;
  }
  for (size_t i = 0; i < layers_.size(); ++i) {
    const AniFile& f = files_[static_cast<size_t>(layerFiles_[i])];
    const auto& image = f.copies[static_cast<size_t>(n)];
    if (image) layers_[i]->AttachImage(image);
  }
  return true;
}

// Rewinds the loaded scene without reading files again: layers, pieces and copies stay allocated
// and only their playing state returns to the start.
void clCombat::ResetPlay() {
  opponent_.Reset();
  own_.Reset();
  for (auto& layer : layers_) layer->Reset();
  // The grid size is the only record of how long pieces_ is; multiplying in 64 bits avoids
  // overflow.
  const int64_t pieces = int64_t{gridW_} * gridH_;
  for (int64_t i = 0; i < pieces; ++i) pieces_[static_cast<size_t>(i)].Reset();
  cameraX_ = startCameraX_;
  cameraY_ = startCameraY_;
  ClearSlots();
  gEffectPool.Release();
  gColorBoxPool.Release();
}

void clCombat::ClearSlots() {
  for (CommandSlot& s : slots_) s.active = 0;
}

// Frees what the scene loaded but keeps record_, params_, names_ and finished_; EndScene depends
// on this, since it reads record_ afterwards.
void clCombat::Release() {
  sounds_.clear();
  pieces_.reset();
  // Must go to zero together with pieces_, or the piece loops and GetPiece would index a freed
  // array.
  gridW_ = gridH_ = 0;
  for (auto& layer : layers_) layer->Release();
  layers_.clear();
  layerFiles_.clear();
  files_.clear();
  copies_ = 0;
  backBanks_.clear();
  macros_.clear();
  // Nothing that ran in the scene reaches past its release, and nothing it
  // showed stays over the next screen.
  ClearSlots();
  gEffectPool.Release();
  gColorBoxPool.Release();
  gKeyInput.Clear();
}

// Jumps (code 2) already in slots run before ScheduleCommands, the other commands after it. A jump
// placed in a slot during scheduling therefore waits for the next Update, because the second loop
// skips it.
void clCombat::Update() {
  for (int32_t i = 0; i < kSlots; ++i)
    if (slots_[static_cast<size_t>(i)].active != 0 && slots_[static_cast<size_t>(i)].code == 2) ExecCommand(i);
  ScheduleCommands();
  for (int32_t i = 0; i < kSlots; ++i)
    if (slots_[static_cast<size_t>(i)].active != 0 && slots_[static_cast<size_t>(i)].code != 2) ExecCommand(i);
  opponent_.Update();
  own_.Update();
  const int64_t pieces = int64_t{gridW_} * gridH_;
  for (int64_t i = 0; i < pieces; ++i) pieces_[static_cast<size_t>(i)].Update();
  for (auto& layer : layers_) layer->Update();
  gEffectPool.Update();
  gColorBoxPool.Update();
}

void clCombat::EnterDrawList() {
  opponent_.EnterDrawList();
  own_.EnterDrawList();
  const int64_t pieces = int64_t{gridW_} * gridH_;
  for (int64_t i = 0; i < pieces; ++i) pieces_[static_cast<size_t>(i)].EnterDrawList();
  for (auto& layer : layers_) layer->EnterDrawList();
  gEffectPool.EnterDrawList();
  gColorBoxPool.EnterDrawList();
}

void clCombat::PostUpdate() {
  opponent_.PostUpdate();
  own_.PostUpdate();
  const int64_t pieces = int64_t{gridW_} * gridH_;
  for (int64_t i = 0; i < pieces; ++i) pieces_[static_cast<size_t>(i)].PostUpdate();
  for (auto& layer : layers_) layer->PostUpdate();
  gColorBoxPool.PostUpdate();
  // Comes last because EndScene destroys the layers and pieces that the loops above walk through.
  if (finished_ != 0) EndScene();
}

// Either reloads the scene with the first target as attacker, or hands control to the quick
// animation or the return screen.
void clCombat::EndScene() {
  Release();
  if (record_.counterattack == 1) {
    const clIcon* first = FindUnit(record_.results[0].target);
    const clCharData* chr = first != nullptr ? first->GetCharData() : nullptr;
    // The counterattack needs a first target that still exists, has HP left and has zero in fields
    // 70, 71 and 73.
    if (chr != nullptr && chr->GetData(attr::kHP) > 0 && chr->GetData(70) == 0 && chr->GetData(71) == 0 &&
        chr->GetData(73) == 0) {
      // The new actor must be read before the next line overwrites results[0] with the
      // counterattack's own result from results[1].
      record_.actor = record_.results[0].target;
      record_.results[0] = record_.results[1];
      // The counter-attacker's picture and weapon name its files.
      SetActorNames();
      hit_ = target_ = 0;
      params_[4] = 1;
      params_[5] = record_.results[0].hits;
      SetupHit(0, 0);
      if (LoadCAI(FieldText(record_.counterName).c_str())) {
        // Clearing the flag makes the next EndScene skip this branch, so one attack gets at most
        // one counterattack.
        record_.counterattack = 0;
        finished_ = 0;
        return;
      }
      // A counterattack that cannot be shown ends the scene as if there were none.
    }
  }
  finished_ = 0;
  gShowCursor = 1;
  if (record_.kind != 0) {
    // The animation receives a pointer to this object's record_, not to the record passed to
    // Start. The return screen is set here only if it cannot open.
    if (gEasyAni.Open(&record_)) return;
  }
  gEngine.SetProcess(record_.returnScreen);
}

// Non-negative ids are layers, negative ids are background pieces counted from -1: -1 is piece 0,
// -3 is piece 2. The 64-bit step keeps the smallest int32_t in range.
clSprite* clCombat::GetTarget(int32_t id) {
  if (id >= 0) {
    clComLayer* layer = GetLayer(id);
    return layer != nullptr ? &layer->GetSprite() : nullptr;
  }
  return GetPiece(static_cast<int32_t>(-int64_t{id} - 1));
}

clSprite* clCombat::GetPiece(int32_t i) {
  if (i < 0 || int64_t{i} >= int64_t{gridW_} * gridH_) return nullptr;
  return &pieces_[static_cast<size_t>(i)];
}

// Panel ids are tried before layers; an id that is neither is ignored.
void clCombat::SetPriority(int32_t id, int32_t depth) {
  if (clComPanel* panel = GetPanel(id)) {
    panel->SetDepth(depth);
  } else if (clComLayer* layer = GetLayer(id)) {
    layer->SetDepth(depth);
  }
}

clAni* clCombat::GetLayerAni(int32_t n) {
  clComLayer* layer = GetLayer(n);
  return layer != nullptr ? layer->GetAni() : nullptr;
}

// The pointer is borrowed from layers_ and dies with Release.
clComLayer* clCombat::GetLayer(int32_t n) {
  if (n < 0 || n >= GetLayerCount()) return nullptr;
  return layers_[static_cast<size_t>(n)].get();
}

clComPanel* clCombat::GetPanel(int32_t id) {
  if (id == kOpponentPanel) return &opponent_;
  if (id == kOwnPanel) return &own_;
  return nullptr;
}

int32_t clCombat::GetActiveSlotCount() const {
  return static_cast<int32_t>(std::count_if(slots_.begin(), slots_.end(), [](const CommandSlot& s) { return s.active != 0; }));
}

const Bytes* clCombat::GetFileCopy(int32_t i, int32_t n) const {
  if (i < 0 || i >= GetFileCount() || n < 0 || n >= copies_) return nullptr;
  return files_[static_cast<size_t>(i)].copies[static_cast<size_t>(n)].get();
}

clAni* clCombat::GetFileBank(int32_t i) {
  if (i < 0 || i >= GetFileCount()) return nullptr;
  return &files_[static_cast<size_t>(i)].bank;
}

const std::string& clCombat::GetFileName(int32_t i, int32_t n) const {
  // A static empty string gives the returned reference something lasting to refer to when an index
  // is bad.
  static const std::string kNone;
  if (i < 0 || i >= GetFileCount() || n < 0 || n >= copies_) return kNone;
  return files_[static_cast<size_t>(i)].names[static_cast<size_t>(n)];
}

int32_t clCombat::GetLayerFile(int32_t n) const {
  return n >= 0 && n < GetLayerCount() ? layerFiles_[static_cast<size_t>(n)] : -1;
}

// Also clears what Release keeps, including the record, parameters, names and observer, and wipes
// the slots entirely instead of just marking them inactive.
void clCombat::Reset() {
  Release();
  record_ = CombatRecord{};
  cameraX_ = cameraY_ = startCameraX_ = startCameraY_ = 0;
  finished_ = 0;
  opponent_.ResetForTests();
  own_.ResetForTests();
  for (CommandSlot& s : slots_) s = CommandSlot{};
  hit_ = target_ = 0;
  ownBack_.fill(0);
  enemyBack_.fill(0);
  params_.fill(0);
  names_.fill(0);
  transition_ = "";
  observer_ = nullptr;
  observerContext_ = nullptr;
}
