// The battle system menu over the map.
#include "commands/system_menu.h"

#include <array>

#include "battle/cursor.h"
#include "battle/entry_points.h"
#include "battle/scene.h"
#include "commands/computer_turn.h"
#include "commands/goalview.h"
#include "commands/group_move.h"
#include "commands/option.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "events/sceeve.h"

// Runs the battle menu as a process of its own while the scene keeps updating and drawing beneath
// it. The input handlers only change the row, the answer and a few flags; Draw advances the
// animations from those flags and makes the screen changes that must wait for the menu to fold.
// While confirm_ is set, the same keys and clicks serve the yes/no box instead of the rows. A yes
// goes through Confirmed, which acts on row_, so the row must not change while the box is up.
clSystemMenu gSystemMenu;

namespace {

constexpr int32_t kSoundChoice = 8, kSoundOpen = 11, kSoundUp = 12, kSoundDown = 13, kSoundClose = 14;
constexpr int32_t kMenuFrame = 150, kPanelFrame = 154;
constexpr int32_t kBoxFrame = 82, kYesFrame = 40, kNoFrame = 44;
constexpr int32_t kDigits = 76, kDigitAdvance = 9;
// Mouse rows: x 71-169, row = (y - 91) / 30.
constexpr int32_t kRowLeft = 71, kRowRight = 169, kRowTop = 91, kRowHeight = 30;
// The box's answers: x above 245 and y below 333; yes y 149-194, no y 216-262.
constexpr int32_t kBoxLeft = 245, kBoxBottom = 333;
constexpr int32_t kYesTop = 149, kYesBottom = 194, kNoTop = 216, kNoBottom = 262;

struct RowPicture {
  int32_t x, y, label, highlight;
};
// Indexed by row_, so the entries must keep the order of the Row enum.
constexpr std::array<RowPicture, clSystemMenu::kRows> kRowPictures{{
    {0, 0, 48, 49},
    {10, -4, 53, 54},
    {18, -7, 58, 59},
    {31, -11, 63, 64},
    {40, -14, 68, 69},
    {76, 159, 159, 146},
    {48, 12, 73, 74},
}};

void Frame(int32_t frame, int32_t x, int32_t y) { gComAni.DrawFrame(&gScreen, x, y, frame, EffectParams{}, 0, false); }

}  // namespace

void clSystemMenu::Open() {
  row_ = 0;
  open_ = 1;
  openingFrame_ = highlight_ = boxFrame_ = choiceHighlight_ = 0;
  choice_ = 0;
  confirm_ = 0;
  boxOpen_ = 1;
  subScreen_ = 0;
  gEngine.SetProcess(this);
}

void clSystemMenu::Update() {
  gCursor.Show(0);
  gScene.LockInput();
  gScene.Update();
}

void clSystemMenu::EnterDrawList() {
  gScene.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clSystemMenu::PostUpdate() { gScene.PostUpdate(); }

void clSystemMenu::SelectRow(int32_t row) {
  row_ = row;
  highlight_ = 0;
}

void clSystemMenu::Choose(int32_t choice) {
  // Choosing the same answer again keeps its highlight running; only a real change starts it from
  // frame 0.
  if (choice != choice_) choiceHighlight_ = 0;
  choice_ = choice;
}

void clSystemMenu::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (key == 1 || key == 2) {
    // In the box the backward keys always mean yes and the forward keys no, without wrapping as
    // the rows do.
    if (confirm_ != 0) {
      gIntFace.PlayFrameSound(kSoundChoice);
      Choose(0);
    } else {
      // Adding kRows - 1 steps back without a negative remainder: row 0 gives 6 % 7 = 6, the last
      // row.
      SelectRow((row_ + kRows - 1) % kRows);
      gIntFace.PlayFrameSound(kSoundUp);
    }
  } else if (key == 3 || key == 4) {
    if (confirm_ != 0) {
      gIntFace.PlayFrameSound(kSoundChoice);
      Choose(1);
    } else {
      SelectRow((row_ + 1) % kRows);
      gIntFace.PlayFrameSound(kSoundDown);
    }
  } else if (key == 13 || key == 32) {
    // The button handlers ignore their coordinates and act on row_ and choice_, so the keys can
    // share them with zeros.
    OnLButtonDown(0, 0, 0);
  } else if (key == 27) {
    OnRButtonDown(0, 0, 0);
  }
}

void clSystemMenu::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (confirm_ != 0) {
    if (x <= kBoxLeft || y >= kBoxBottom) return;
    // Between the two answers, y 195-215, nothing matches and the present choice stays.
    int32_t choice = -1;
    if (y >= kYesTop && y <= kYesBottom) choice = 0;
    if (y >= kNoTop && y <= kNoBottom) choice = 1;
    if (choice < 0 || choice == choice_) return;
    gIntFace.PlayFrameSound(kSoundChoice);
    Choose(choice);
    return;
  }
  if (x < kRowLeft || x > kRowRight) return;
  const int32_t row = (y - kRowTop) / kRowHeight;  // truncated toward zero: y 62-120 is row 0
  // The first test turns away y 61 and above it on the screen, where the division would give -1 or
  // less; the second turns away y 301 and below, which would be row 7.
  if (y - kRowTop <= -kRowHeight || row >= kRows || row == row_) return;
  gIntFace.PlayFrameSound(row > row_ ? kSoundDown : kSoundUp);
  SelectRow(row);
}

void clSystemMenu::OnLButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundOpen);
  if (confirm_ == 0) {
    if (row_ == kOptions || row_ == kGoal) {
      // These rows need no question. The menu folds first, and Draw opens the chosen window when
      // it reaches frame 0.
      subScreen_ = 1;
      open_ = 0;
      return;
    }
    confirm_ = 1;
    boxOpen_ = 1;
    boxFrame_ = 0;
    // Quit starts on no, so pressing confirm twice does not leave the game; the other rows start
    // on yes.
    choice_ = row_ == kQuit ? 1 : 0;
    choiceHighlight_ = 0;
    return;
  }
  if (choice_ != 0) {
    CloseBox();
    return;
  }
  Confirmed();
}

void clSystemMenu::Confirmed() {
  switch (row_) {
    case kEndTurn:
      gScene.NextPhase();
      gScene.ClearIconEnds();
      ClearLog();
      gComputerTurn.Start();
      break;
    case kGroupMove:
      ClearLog();
      gComCmd.Start();
      break;
    case kSave:
      battle_entry::SaveBattle("");
      CloseBox();
      // The box and the menu fold together. With both at frame 3, confirm_ drops in the same
      // fourth Draw that returns to the scene.
      open_ = 0;
      break;
    case kLoad:
      battle_entry::LoadBattle("");
      CloseBox();
      open_ = 0;
      break;
    case kQuit:
      gEngine.SetQuitRequest(1);
      break;
    default:
      break;
  }
}

void clSystemMenu::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundClose);
  if (confirm_ != 0) {
    CloseBox();
    choiceHighlight_ = 0;
  } else {
    open_ = 0;
  }
}

void clSystemMenu::Draw() {
  Frame(kMenuFrame + openingFrame_, -22, 78);
  Frame(kPanelFrame, 488, 354);
  if (open_ != 0) {
    if (openingFrame_ < 3) ++openingFrame_;
  } else if (openingFrame_ > 0) {
    --openingFrame_;
  } else if (subScreen_ != 0) {
    // The flags are set back before the other window opens, so this menu unfolds again from frame
    // 0 when it next draws.
    subScreen_ = 0;
    open_ = 1;
    if (row_ == kGoal) {
      gGoalView.Open();
    } else {
      gOption.Open();
    }
  } else {
    gEngine.SetProcess(&gScene);
  }
  // The step above has already run, so the rows first appear in the Draw that raises the frame
  // from 2 to 3.
  if (open_ != 0 && openingFrame_ == 3) {
    for (int32_t r = 0; r < kRows; ++r) {
      const RowPicture& p = kRowPictures[static_cast<size_t>(r)];
      Frame(p.label, p.x + 4, p.y + 131);
    }
    const RowPicture& p = kRowPictures[static_cast<size_t>(row_)];
    Frame(p.highlight + highlight_, p.x + 4, p.y + 130);
    if (highlight_ < 3) ++highlight_;
  }
  if (confirm_ != 0) {
    Frame(kBoxFrame + boxFrame_, 348 - 18 * boxFrame_, 178);
    const int32_t x = 335 - 18 * boxFrame_;
    if (choice_ == 0) {
      Frame(kYesFrame + choiceHighlight_, x, 209);
    } else {
      Frame(kNoFrame + choiceHighlight_, x, 271);
    }
    if (choiceHighlight_ < 3) ++choiceHighlight_;
    // confirm_ stays set until the box has folded to frame 0, so IsAsking is still true during the
    // closing frames.
    if (boxOpen_ != 0) {
      if (boxFrame_ < 3) ++boxFrame_;
    } else if (boxFrame_ > 0) {
      --boxFrame_;
    } else {
      boxOpen_ = 1;
      confirm_ = 0;
    }
  }
  DrawPanel();
}

void clSystemMenu::DrawPanel() {
  const EffectParams none{};
  // Three phases make a turn and the count starts at 1: phases 0 to 2 show 001 and phase 3 shows
  // 002.
  DrawNumber(&gScreen, 595, 380, gScene.GetPhase() / 3 + 1, kDigits, kDigitAdvance, "%03d", 0, none);
  DrawNumber(&gScreen, 595, 404, CountCampIcon(2), kDigits, kDigitAdvance, "%03d", 0, none);
  DrawNumber(&gScreen, 595, 428, CountCampIcon(3), kDigits, kDigitAdvance, "%03d", 0, none);
  DrawNumber(&gScreen, 595, 450, CountCampIcon(1), kDigits, kDigitAdvance, "%03d", 0, none);
  DrawNumber(&gScreen, 562, 483, gScene.GetMoney(), kDigits, kDigitAdvance, "%08d", 0, none);
}
