// The skill window: its rows with costs, the keys and the mouse, and the
// request it hands to the target selection.
#include "commands/skill_menu.h"

#include <cstdio>

#include "battle/scene.h"
#include "commands/action_run.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/skilldata.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"

// Lists the skills of one unit that match the requested kind and turns the picked row into a
// targeting request. Open fills the row table and starts the window through the base class;
// drawing, keys and mouse then work on the same row_ and count_. A click on a usable row builds
// request_ and passes it to gTargetSelect, naming gSkillDone as the receiver of the result.
// Cancelling only clears open_; Draw leaves for the previous screen once StepOpening reports true.
clSkillMenu gSkillMenu;

namespace {
constexpr int32_t kCostX = 450, kCostFrame = 96, kCostAdvance = 10, kCostKindX = 492;
constexpr int32_t kMpMark = 118, kHpMark = 116;
constexpr int32_t kMarkerX = 219, kMarkerAfterX = 510;
constexpr int32_t kDescX = 98, kDescY = 428, kNoteY = 464;
constexpr int32_t kListFrom = 3;
}  // namespace

bool clSkillMenu::Open(int32_t unit, uint8_t moved, int32_t listKind) {
  const clIcon* icon = gScene.GetIcon(unit);
  if (icon == nullptr) return false;
  const clCharData* c = icon->GetCharData();
  // Rows are gathered in a local table, so an Open that finds none returns before rows_, moved_ or
  // the current screen change.
  std::array<Row, kMaxRows> rows{};
  int32_t n = 0;
  for (int32_t pos = 0; pos < clCharData::kMaxSkills && pos < c->GetData(attr::kSkillCount) && n < kMaxRows; ++pos) {
    const int32_t skill = c->GetSkill(pos);
    const bool typeZero = SkillData.GetData(skill, skillcmd::kType) == 0;
    // Kind 0 keeps type 0 and another kind keeps the non-zero types. A skipped skill takes no row:
    // types 0, 2, 0 with kind 0 give two rows, holding positions 0 and 2.
    if (typeZero != (listKind == 0)) continue;
    rows[static_cast<size_t>(n++)] = Row{skill, pos};
  }
  if (n == 0) return false;
  rows_ = rows;
  moved_ = moved;
  Begin(unit, n);
  return true;
}

int32_t clSkillMenu::GetRowSkill(int32_t row) const {
  return row >= 0 && row < count_ ? rows_[static_cast<size_t>(row)].skill : -1;
}

int32_t clSkillMenu::GetRowPosition(int32_t row) const {
  return row >= 0 && row < count_ ? rows_[static_cast<size_t>(row)].position : -1;
}

bool clSkillMenu::IsRowUsable(int32_t row) const {
  const clIcon* icon = Icon();
  // CanUseSkill takes the position in the learned list, not the skill number, which is why each
  // row stores both.
  return icon != nullptr && row >= 0 && row < count_ &&
         icon->GetCharData()->CanUseSkill(rows_[static_cast<size_t>(row)].position, moved_);
}

void clSkillMenu::Draw() {
  DrawWindow(kBase);
  if (openingFrame_ >= kListFrom) {
    for (int32_t r = 0; r < count_; ++r) {
      const int32_t y = kRowY + kRowHeight * r;
      const int32_t skill = rows_[static_cast<size_t>(r)].skill;
      const int32_t colour = r == row_ ? kSelectedColour : IsRowUsable(r) ? kUsableColour : kUnusableColour;
      char name[64];
      const char* skillName = SkillData.GetName(skill);
      std::snprintf(name, sizeof name, "%-12s", skillName != nullptr ? skillName : "");
      DrawTextIn(kNameX, y - 4, colour, name);
      DrawNumber(&gScreen, kCostX, y + 2, SkillData.GetData(skill, skillcmd::kCost), kCostFrame, kCostAdvance, "%04d",
                 0, EffectParams{});
      const int32_t mark = SkillData.GetData(skill, skillcmd::kCostKind) != 0 ? kMpMark : kHpMark;
      gWbar[0].DrawFrame(&gScreen, kCostKindX, y + 4, mark, EffectParams{}, 0, false);
      if (r == row_) DrawMarkers(kMarkerX, kMarkerAfterX, y);
    }
    if (count_ > 0) {
      const int32_t skill = rows_[static_cast<size_t>(row_)].skill;
      DrawTextIn(kDescX, kDescY, kUsableColour, SkillData.GetDesc(skill));
      DrawTextIn(kDescX, kNoteY, kUsableColour, SkillData.GetNote(skill));
    }
  }
  if (StepOpening()) ReturnToPrevious();
}

void clSkillMenu::OnKeyDown(int32_t) {
  WrappingListKey(gKeyInput.GetKey());
}

void clSkillMenu::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (x < kMouseLeft || x > kMouseRight) return;
  // With the top at 46 and rows of 22, y 25 to 67 gives row 0 and y 68 gives row 1; y 24 gives -1
  // and is ignored.
  const int32_t row = (y - kMouseTop) / kRowHeight;  // truncated toward zero
  if (row >= 0 && row < count_) row_ = row;
}

void clSkillMenu::OnLButtonDown(int32_t, int32_t, int32_t) {
  if (count_ <= 0) return;
  if (!IsRowUsable(row_)) {
    gIntFace.PlayFrameSound(kSoundRefused);
    return;
  }
  const clIcon* icon = Icon();
  const int32_t position = rows_[static_cast<size_t>(row_)].position;
  skill_ = position;
  // A fresh request drops what an earlier aim left behind. The fields below are set after
  // GetSkillRange, so they hold whatever that call writes.
  request_ = TargetRequest();
  icon->GetSkillRange(position, request_);
  request_.actor = unit_;
  request_.spare0 = 1;
  request_.spare1 = position;
  request_.requester = &gSkillDone;
  gIntFace.PlayFrameSound(kSoundConfirm);
  gTargetSelect.Open(&request_);
}

void clSkillMenu::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  open_ = 0;
}
