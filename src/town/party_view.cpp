// The party roster.
#include "town/party_view.h"

#include <algorithm>
#include <cstring>

#include "commands/status.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/namedata.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "town/city.h"
#include "town/entry_points.h"
#include "town/equip_screen.h"
#include "town/item_transfer.h"

clPartyView gPartyView;

namespace {

constexpr int32_t kSoundCancel = 10, kSoundConfirm = 11, kSoundBack = 12, kSoundOn = 13;
constexpr int32_t kTextColour = 30546;
constexpr int32_t kMarker = 77;
// Places in view pixels, in party order: member i stands on entry i. Entry 0 is the middle one,
// from which DrawnPlace lets the others spread, so it has to stay first. The table must hold
// kPlaces entries, because ShownMembers and Draw index it up to that bound.
constexpr std::array<clPartyView::Place, clPartyView::kPlaces> kTable{{{279, 149},
                                                                       {189, 94},
                                                                       {369, 94},
                                                                       {100, 41},
                                                                       {458, 41},
                                                                       {135, 214},
                                                                       {423, 214},
                                                                       {110, 333},
                                                                       {448, 333},
                                                                       {9, 7},
                                                                       {550, 7},
                                                                       {18, 170},
                                                                       {540, 170},
                                                                       {14, 382},
                                                                       {545, 382}}};
constexpr int32_t kPlaceSize = 80;

void Sound(int32_t frame) { gIntFace.PlayFrameSound(frame); }

}  // namespace

clPartyView::Place clPartyView::TablePlace(int32_t i) { return kTable[static_cast<size_t>(i)]; }

// Moves place i in a straight line from place 0, a third of the way for each window step, then
// adds 48 to turn view pixels into work-image pixels. Place 3 at step 1 gives x 279 - 59 + 48 =
// 268 and y 149 - 36 + 48 = 161; at step 3 it reaches its table entry plus 48, (148, 89).
clPartyView::Place clPartyView::DrawnPlace(int32_t i, int32_t step) {
  const Place first = kTable[0], p = kTable[static_cast<size_t>(i)];
  return {first.x + (p.x - first.x) * step / 3 + 48, first.y + (p.y - first.y) * step / 3 + 48};
}

// The cap keeps indexes made from this count inside kTable; members past the fifteenth are neither
// drawn nor selectable.
int32_t clPartyView::ShownMembers() { return std::min(gCity.GetIconCount(), kPlaces); }

void clPartyView::Open() {
  state_ = 1;
  windowStep_ = 0;
  cursor_ = 0;
  // The current screen has to be read before SetProcess replaces it, or closing would lead back to
  // the roster itself.
  return_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
}

void clPartyView::EnterDrawList() {
  gCity.EnterDrawList();
  gEngine.AddDraw(this, party_screens::kDepth);
}

// The argument is ignored and the key is taken from gKeyInput. Escape is tested before the member
// count, so an empty roster can still be closed.
void clPartyView::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  const int32_t n = ShownMembers();
  if (key == 27) {
    OnRButtonDown(0, 0, 0);
  } else if (n <= 0) {
    // With no members the steps below would divide by zero.
    return;
  } else if (key == 1 || key == 2) {
    // Adding n keeps the left side from going negative: from cursor 0 with five members, (0 - 1 +
    // 5) % 5 selects member 4.
    cursor_ = (cursor_ - 1 + n) % n;
    Sound(kSoundBack);
  } else if (key == 3 || key == 4) {
    cursor_ = (cursor_ + 1) % n;
    Sound(kSoundOn);
  } else if (key == 13 || key == 32) {
    OnLButtonDown(0, 0, 0);
  }
}

// The click position does not matter: the member chosen is the one OnMouseMove or the keys left
// under the cursor, which is why the keyboard can call this with zeros. An empty roster fails the
// range test, since cursor 0 is not below 0.
void clPartyView::OnLButtonDown(int32_t, int32_t, int32_t) {
  if (cursor_ < 0 || cursor_ >= ShownMembers()) return;
  Sound(kSoundConfirm);
  gStatus.OpenInTown(gCity.GetIcon(cursor_), &gCity);
}

// Only marks the window as closing. The next calls of Draw pass this state and return_ to
// StepWindow.
void clPartyView::OnRButtonDown(int32_t, int32_t, int32_t) {
  Sound(kSoundCancel);
  state_ = 0;
}

void clPartyView::OnMouseMove(int32_t x, int32_t y, int32_t) {
  const int32_t n = ShownMembers();
  for (int32_t i = 0; i < n; ++i) {
    const Place p = kTable[static_cast<size_t>(i)];
    // All four borders are excluded, so place 0 reacts to x 280-358 and y 150-228. The boxes do
    // not overlap; between them the cursor keeps its last member.
    if (x <= p.x || x >= p.x + kPlaceSize || y <= p.y || y >= p.y + kPlaceSize) continue;
    if (i != cursor_) {
      Sound(i > cursor_ ? kSoundOn : kSoundBack);
      cursor_ = i;
    }
    return;
  }
}

void clPartyView::Draw() {
  // Apart from Open and Reset, this call is the one place where windowStep_ can change, so the
  // animation advances with drawn frames. It must come first, since the window frame and all the
  // places below depend on the step.
  if (!party_screens::StepWindow(windowStep_, static_cast<uint8_t>(state_), return_)) return;
  const EffectParams none{};
  gComAni.DrawFrame(&gScreen, 48, 48, kWindowFrame + windowStep_, none, 0, false);
  const int32_t n = ShownMembers();
  for (int32_t i = 0; i < kPlaces; ++i) {
    const Place at = DrawnPlace(i, windowStep_);
    // The empty place goes down first on all fifteen, so places without a member, or with a
    // negative base record, still show it.
    gIcom.DrawFrame(&gScreen, at.x, at.y, kEmptyFrame, none, 0, false);
    if (i >= n) continue;
    const int32_t base = gCity.GetIcon(i)->GetCharData()->GetData(attr::kBaseId);
    if (base >= 0) gIcom.DrawFrame(&gScreen, at.x, at.y, base, none, 0, false);
  }
  if (cursor_ >= 0 && cursor_ < n) {
    const char* name = gNameData.GetName(gCity.GetIcon(cursor_)->GetCharData()->GetData(attr::kBaseId));
    party_screens::TextStyle(kTextColour);
    // Centres the name on x 368 by taking off 6 pixels per byte: a name of 10 bytes starts at 308.
    DrawText(&gScreen, 368 - 6 * static_cast<int32_t>(std::strlen(name)), 354, name);
    // The marker is placed from the final table position and not from DrawnPlace, so it waits
    // until the portraits have arrived at step 3.
    if (windowStep_ == 3) {
      const Place p = kTable[static_cast<size_t>(cursor_)];
      gWbar[2].DrawFrame(&gScreen, p.x - 230, p.y - 139, kMarker + gFrameCount % 7, none, 0, false);
    }
  }
}

void InstallPartyScreens() {
  gTownEntries.openItemTransfer = [] { gItemTransfer.Open(); };
  gTownEntries.openEquipment = [] { gEquip.Open(); };
  gTownEntries.openRoster = [] { gPartyView.Open(); };
}
