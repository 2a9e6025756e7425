// The command menu: the six rows, their opening, closing and flash, the keys
// and the mouse, and what each entry opens; wait ends the action on the spot
// and opens a chest under the unit.
#include "commands/command_menu.h"

#include <cstdio>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/command_windows.h"
#include "commands/move_select.h"
#include "commands/popmsg.h"
#include "commands/target_select.h"
#include "commands/action_run.h"
#include "data/chardata.h"
#include "data/chest.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "engine/settings.h"
#include "events/sceeve.h"

// Runs the unit's command menu as a process laid over the battle scene. Input only records a
// choice in chosen_ and starts the closing; Draw counts the animation down and calls Execute once
// the menu is shut. Execute opens the matching window, starts target selection for an attack, ends
// the unit's action, or goes back to the previous process on a cancel. It also sets the menu to
// open again, which shows whenever the menu is still current or becomes current later.
clCommandMenu gCommandMenu;

namespace {
constexpr int32_t kSoundCancel = 10, kSoundOpen = 11, kSoundUp = 12, kSoundDown = 13;
// Maps rows to entries. The entry's value, not its row, decides the action and the highlight
// picture, so the order can change without touching Execute.
constexpr std::array<int32_t, clCommandMenu::kRows> kOrder{clCommandMenu::kAttack, clCommandMenu::kPlainSkills,
                                                           clCommandMenu::kOtherSkills, clCommandMenu::kItems,
                                                           clCommandMenu::kStatus, clCommandMenu::kWait};
}  // namespace

void clCommandMenu::Reset() { *this = clCommandMenu(); }

void clCommandMenu::Open(int32_t unit, uint8_t moved) {
  gSceEve.SetAttacker(unit);
  gIntFace.PlayFrameSound(kSoundOpen);
  moved_ = moved;
  unit_ = unit;
  clIcon* icon = gScene.GetIcon(unit);
  // Without an icon the menu does not become current, though the attacker, unit_ and moved_ have
  // been set by then.
  if (icon == nullptr) return;
  gCursor.Show(0);
  row_ = 0;
  previous_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
  entries_ = kOrder;
  count_ = kRows;
  // Type-0 skills (A) and skills of other types (B) choose the picture.
  const bool a = icon->CountSkills(1) != 0, b = icon->CountSkills(0) != 0;
  // Each variant owns four opening frames: 90 to 93 with both sorts of skill, 94 to 97 with A
  // alone, 98 to 101 with B alone, 102 to 105 with neither.
  pictureBase_ = a && b ? 90 : a ? 94 : b ? 98 : 102;
  opening_ = 1;
  openingFrame_ = 0;
  flashCount_ = 0;
  highlightFrame_ = 0;
  itemEntry_ = 0;
}

void clCommandMenu::Update() {
  gCursor.Show(0);
  gCursor.HideRange();
  gScene.LockInput();
  gScene.Update();
}

void clCommandMenu::EnterDrawList() {
  gScene.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clCommandMenu::PostUpdate() { gScene.PostUpdate(); }

void clCommandMenu::Draw() {
  const EffectParams none{};
  if (gScene.GetMenuFrameFlag() == 1) {
    const int32_t frame = itemEntry_ != 0 ? kItemBackdrop : kBackdrop + openingFrame_;
    gComAni.DrawFrame(&gScreen, kX, kY, frame, none, 0, false);
  }
  gComAni.DrawFrame(&gScreen, kX, kY, pictureBase_ + openingFrame_, none, 0, false);
  // Four highlight frames belong to each entry: entry 2 runs through 8, 9, 10, 11 and then holds
  // 11.
  gComAni.DrawFrame(&gScreen, kHighlightX, kHighlightY + kRowHeight * row_, GetEntry(row_) * 4 + highlightFrame_,
                    none, 0, false);
  if (highlightFrame_ < 3) ++highlightFrame_;
  // The row that was left fades over three draws, backwards through its frames: entry 2 shows 10,
  // 9, 8.
  if (flashCount_ > 0) {
    gComAni.DrawFrame(&gScreen, kHighlightX, kHighlightY + kRowHeight * flashRow_,
                      GetEntry(flashRow_) * 4 + flashCount_ - 1, none, 0, false);
    --flashCount_;
  }
  // Closing from frame 3 takes three draws down to 0; the fourth runs the choice, so no window
  // opens over a half-shut menu.
  if (opening_ != 0) {
    if (openingFrame_ < 3) ++openingFrame_;
  } else if (openingFrame_ > 0) {
    --openingFrame_;
  } else {
    Execute();
  }
}

void clCommandMenu::Select(int32_t row) {
  // The old row has to be saved before row_ changes, or the flash would fall on the new row.
  flashRow_ = row_;
  flashCount_ = 3;
  highlightFrame_ = 0;
  row_ = row;
}

void clCommandMenu::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (key == 1 || key == 2) {
    Select((row_ + count_ - 1) % count_);
    gIntFace.PlayFrameSound(kSoundUp);
  } else if (key == 3 || key == 4) {
    Select((row_ + 1) % count_);
    gIntFace.PlayFrameSound(kSoundDown);
  } else if (key == 13 || key == 32) {
    OnLButtonDown(0, 0, key);
  } else if (key == 27) {
    OnRButtonDown(0, 0, key);
  }
}

void clCommandMenu::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (x < kMouseLeft || x > kMouseRight) return;
  const int32_t row = (y - kMouseTop) / kRowHeight;  // truncated toward zero: y 121-179 is row 0
  // Movement within the selected row is ignored; otherwise each mouse move would restart the
  // highlight and the flash.
  if (row < 0 || row >= count_ || row == row_) return;
  Select(row);
}

void clCommandMenu::OnLButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundOpen);
  opening_ = 0;
  flashCount_ = 3;
  flashRow_ = row_;
  chosen_ = GetEntry(row_);
  // While the menu closes for the items entry, Draw uses the fixed item backdrop in place of the
  // animated one.
  itemEntry_ = chosen_ == kItems ? 1 : 0;
}

void clCommandMenu::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  opening_ = 0;
  flashCount_ = 3;
  flashRow_ = row_;
  // -1 matches no entry, so Execute takes its default branch and goes back to the previous
  // process.
  chosen_ = -1;
  itemEntry_ = 0;
}

void clCommandMenu::Execute() {
  clIcon* icon = gScene.GetIcon(unit_);
  const int32_t weapon = icon != nullptr ? icon->GetCharData()->GetData(attr::kWeapon) : -1;
  switch (chosen_) {
    case kStatus:
      gStatus.Open(unit_);
      break;
    case kOtherSkills:
      // For a unit without such skills nothing opens; the menu is still current and unfolds again.
      // The plain skills entry below works the same way.
      if (icon != nullptr && icon->CountSkills(0) != 0) gSkillMenu.Open(unit_, moved_, 1);
      break;
    case kPlainSkills:
      if (icon != nullptr && icon->CountSkills(1) != 0) gSkillMenu.Open(unit_, moved_, 0);
      break;
    case kItems:
      gItemMenu.Open(unit_, moved_);
      break;
    case kAttack:
      // A negative weapon value means there is nothing to attack with, so no target selection
      // starts.
      if (icon != nullptr && weapon >= 0) {
        // Target selection gets the request by address, so it has to outlive this call. It is
        // cleared each time so that no field of an earlier attack remains.
        static TargetRequest request;
        request = TargetRequest();
        icon->GetAttackRange(request);
        request.actor = unit_;
        request.targetKind = 1;
        // The attack requester's OnTargetChosen turns the chosen target into the action.
        request.requester = &gAttackDone;
        gTargetSelect.Open(&request);
      }
      break;
    case kWait:
      Wait();
      break;
    default:
      gEngine.SetProcess(previous_);
      break;
  }
  opening_ = 1;
  highlightFrame_ = 0;
}

void clCommandMenu::Wait() {
  gScene.SetIconEnd(unit_, 1);
  // The scene becomes current before the triggers are checked, so a process they start is not
  // replaced by it afterwards.
  gEngine.SetProcess(&gScene);
  gSceEve.CheckIconEvent(unit_, trigger::kAfterAction, &gScene, -1);
  gSceEve.CheckMoveEvent(unit_, gMoveSelect.GetRange(), &gScene);
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) return;
  // The icon's position is in pixels: with tiles 48 wide, x = 96 is column 2.
  clChest* chest = gScene.GetChestAt(icon->GetX() / gSettings.tileWidth, icon->GetY() / gSettings.tileHeight);
  if (chest == nullptr || chest->IsOpened()) return;
  char line[clPopMsg::kLineBytes];
  // Kind 1 holds money and kind 2 an item. A chest of another kind is simply marked as opened,
  // without a message.
  if (chest->GetKind() == 1) {
    std::snprintf(line, sizeof line, "得到:%dG", chest->GetContent());
    gPopMsg.Show(line, "");
    gScene.AddMoney(chest->GetContent());
  } else if (chest->GetKind() == 2) {
    // An item that finds no room stays in the chest, which stays closed.
    if (!gScene.GiveItem(unit_, chest->GetContent())) return;
    const char* name = ItemData.GetName(chest->GetContent());
    // A missing name prints as empty text, since a null pointer must not reach %s.
    std::snprintf(line, sizeof line, "得到:%s", name != nullptr ? name : "");
    gPopMsg.Show(line, "");
  }
  chest->SetOpened();
}
