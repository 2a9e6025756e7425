// The unit status screen over the battle map.
#include "commands/status.h"

#include <array>
#include <cstdio>
#include <memory>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/keyinput.h"

// Shows one unit on four pages in a window that fades in over the battle map or the town. Open and
// OpenInTown choose the source, and both go through Begin, which loads the picture, remembers the
// current process and takes its place. From then on Shown supplies the unit for each draw, and
// member_ decides whether the battle scene is touched at all. Draw also steps openingFrame_, so
// closing is only requested by Close; the previous process returns at the end of the fade-out.
clStatus gStatus;

namespace {

constexpr int32_t kSoundTab = 11, kSoundBack = 12, kSoundOn = 13, kSoundClose = 14;
// Digit sets of the first battle interface bank.
constexpr int32_t kNormal = 132, kRaised = 142, kLowered = 152;

void Window(int32_t frame, int32_t x, int32_t y) { gComAni.DrawFrame(&gScreen, x, y, frame, EffectParams{}, 0, false); }

void Number(int32_t x, int32_t y, int32_t value, int32_t first, int32_t advance, const char* format) {
  DrawNumber(&gScreen, x, y, value, first, advance, format, 0, EffectParams{});
}

// Raised above the neutral value, lowered below it.
int32_t Shade(int32_t factor, int32_t neutral) {
  if (factor > neutral) return kRaised;
  if (factor < neutral) return kLowered;
  return kNormal;
}

// One line of the figures page: attribute attr is printed at height y, and attribute factor,
// compared with neutral, picks the digit set. In the first entry attribute 48 is printed at y 190
// with raised digits when attribute 43 is above 100.
struct Figure {
  int32_t attr, y, factor, neutral;  // factor -1: plain
};
constexpr std::array<Figure, 11> kFigures{{
    {48, 190, 43, 100},
    {49, 216, 44, 100},
    {54, 244, 46, 100},
    {58, 272, -1, 0},
    {12, 318, -1, 0},
    {13, 344, -1, 0},
    {14, 370, -1, 0},
    {15, 396, -1, 0},
    {53, 422, 45, 0},
    {50, 448, 45, 0},
    {55, 474, 47, 0},
}};
struct Resist {
  int32_t attr, y;
};
constexpr std::array<Resist, 5> kResists{{{63, 248}, {64, 274}, {60, 300}, {61, 326}, {62, 352}}};
struct Mark {
  int32_t status, frame, x, y;
};
constexpr std::array<Mark, 8> kStatusMarks{{{73, 308, 575, 116},
                                            {70, 309, 575, 138},
                                            {69, 310, 575, 160},
                                            {72, 311, 609, 116},
                                            {71, 312, 609, 138},
                                            {75, 313, 609, 160},
                                            {77, 300, 558, 138},
                                            {78, 302, 626, 138}}};

struct Rect {
  int32_t left, top, right, bottom;
  // All four edges belong to the rectangle, so kBackArrow still holds x 34 and y 203.
  bool Holds(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr Rect kBackArrow{1, 164, 34, 203}, kOnArrow{598, 164, 638, 203};
constexpr std::array<Rect, clStatus::kPages> kTabs{{{510, 370, 545, 404}, {550, 356, 590, 393}, {503, 412, 537, 445}, {541, 400, 584, 437}}};

}  // namespace

// The level falls by 4 a frame, 12, 8, 4, and is 0 for frame 3 and for values outside the fade.
int32_t clStatus::OpeningLevel(int32_t openingFrame) {
  switch (openingFrame) {
    case 0:
      return 12;
    case 1:
      return 8;
    case 2:
      return 4;
    default:
      return 0;
  }
}

bool clStatus::Open(int32_t unit) {
  clIcon* icon = unit >= 0 && unit < gScene.GetIconCount() ? gScene.GetIcon(unit) : nullptr;
  if (icon == nullptr) return false;
  unit_ = unit;
  // Shown and Update look at member_ first, so a member left from the town's form would hide the
  // unit opened here.
  member_ = nullptr;
  town_ = nullptr;
  Begin(*icon);
  return true;
}

bool clStatus::OpenInTown(const clIcon* member, clProcess* town) {
  if (member == nullptr) return false;
  unit_ = -1;
  member_ = member;
  town_ = town;
  Begin(*member);
  return true;
}

void clStatus::Begin(const clIcon& icon) {
  // A unit without a picture shows none, never the previous unit's.
  picture_.Free();
  char name[32];
  // Attribute 6 also selects the unit's frame in gSHead, so the picture and the head share one
  // number.
  std::snprintf(name, sizeof name, "Icon%03d.sf2", icon.GetCharData()->GetData(6));
  if (std::optional<Bytes> file = LoadDataFile("Icon", name)) {
    if (!picture_.Attach(std::make_shared<const Bytes>(std::move(*file)), false)) picture_.Free();
  }
  // The current process has to be read before this screen replaces it, since Draw hands control
  // back to previous_.
  previous_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
  open_ = 1;
  openingFrame_ = 0;
  page_ = 0;
}

const clIcon* clStatus::Shown() const {
  if (member_ != nullptr) return member_;
  // The index is checked again on each call, so a unit index past the scene's present count gives
  // null and Draw leaves the contents out.
  return unit_ >= 0 && unit_ < gScene.GetIconCount() ? gScene.GetIcon(unit_) : nullptr;
}

void clStatus::Update() {
  // Returning here keeps the cursor, the input lock and the scene's own update out of the town's
  // form.
  if (member_ != nullptr) return;  // no map in town
  gScene.LockInput();
  gCursor.Show(0);
  gCursor.HideRange();
  gScene.Update();
}

void clStatus::EnterDrawList() {
  // Fully open, the window covers the whole view.
  if (openingFrame_ < 3) {
    if (member_ != nullptr) {
      // The town may be null even with a member set; then only this window enters the draw list.
      if (town_ != nullptr) town_->EnterDrawList();
    } else {
      gScene.EnterDrawList();
    }
  }
  gEngine.AddDraw(this, kDepth);
}

void clStatus::PostUpdate() {
  if (member_ == nullptr) gScene.PostUpdate();
  picture_.StepInGroup(4, 1);
}

void clStatus::Close() { open_ = 0; }

void clStatus::TurnPage(int32_t delta, int32_t sound) {
  // Adding kPages keeps the remainder from going negative: from page 0 a step of -1 gives (0 - 1 +
  // 4) % 4 = 3, and from page 3 a step of 1 gives 0.
  page_ = (page_ + delta + kPages) % kPages;
  gIntFace.PlayFrameSound(sound);
}

void clStatus::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (key == 1 || key == 2) {
    TurnPage(-1, kSoundBack);
  } else if (key == 3 || key == 4) {
    TurnPage(1, kSoundOn);
  } else if (key == 13 || key == 27 || key == 32) {
    gIntFace.PlayFrameSound(kSoundClose);
    Close();
  }
}

// The arrows sound the other way round from the keys: back 13, on 12.
void clStatus::OnLButtonDown(int32_t x, int32_t y, int32_t) {
  if (kBackArrow.Holds(x, y)) {
    TurnPage(-1, kSoundOn);
    return;
  }
  if (kOnArrow.Holds(x, y)) {
    TurnPage(1, kSoundBack);
    return;
  }
  for (int32_t p = 0; p < kPages; ++p) {
    // Tabs are tried in page order and the first hit wins. The boxes of pages 0 and 3 overlap at x
    // 541-545, y 400-404, so a click there opens page 0.
    if (!kTabs[static_cast<size_t>(p)].Holds(x, y)) continue;
    page_ = p;
    gIntFace.PlayFrameSound(kSoundTab);
    return;
  }
}

void clStatus::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundClose);
  Close();
}

void clStatus::Draw() {
  if (openingFrame_ < 3) {
    EffectParams p{};
    p[0] = reinterpret_cast<intptr_t>(gAlphaTable);
    p[1] = OpeningLevel(openingFrame_);
    gComAni.DrawFrame(&gScreen, 48, 48, kWindowFrame, p, 1, false);
  } else {
    Window(kWindowFrame, 48, 48);
  }
  const clIcon* icon = Shown();
  // The contents belong to the fully open frame only; during the fade the empty window is drawn
  // alone.
  if (openingFrame_ == 3 && icon != nullptr) {
    const clCharData& c = *icon->GetCharData();
    if (picture_.HasFile()) picture_.DrawFrame(&gScreen, -122, 178, -1, EffectParams{}, 0, false);
    Number(105, 342, c.GetData(9), kNormal, 11, "%02d");
    Number(284, 342, c.GetData(11), kNormal, 11, "%02d");
    gSHead.DrawFrame(&gScreen, 48, 48, c.GetData(6), EffectParams{}, 0, false);
    if (page_ == 0) {
      DrawFigures(*icon);
    } else if (page_ == 1) {
      DrawItems(*icon);
    } else {
      DrawSkills(*icon);
    }
    Window(296, 48, 56);
    Window(297, 48, 56);
  }
  // The frame steps after drawing. Closing from frame 3 therefore draws 3, 2, 1 and 0, and the
  // fourth draw frees the picture and restores the previous process. Open set again during the
  // fade would turn it around from the frame reached.
  if (open_ != 0) {
    if (openingFrame_ < 3) ++openingFrame_;
  } else if (openingFrame_ > 0) {
    --openingFrame_;
  } else {
    picture_.Free();
    gEngine.SetProcess(previous_);
  }
}

void clStatus::DrawFigures(const clIcon& icon) {
  const clCharData& c = *icon.GetCharData();
  // A quarter of the maximum or less counts as low: of 100, 25 gives 100 > 100, which is false, so
  // lowered digits, while 26 gives normal ones. The product is taken in 64 bits so that a large
  // value cannot overflow, and a maximum of 0 needs no division.
  const auto lowOrNormal = [](int32_t value, int32_t max) { return int64_t{value} * 4 > max ? kNormal : kLowered; };
  const int32_t hp = c.GetData(17), maxHp = c.GetData(56), mp = c.GetData(19), maxMp = c.GetData(57);
  Number(415, 103, hp, lowOrNormal(hp, maxHp), 10, "%05d");
  gWbar[0].DrawFrame(&gScreen, 463, 103, 131, EffectParams{}, 0, false);
  Number(474, 103, maxHp, kNormal, 10, "%05d");
  Number(415, 138, mp, lowOrNormal(mp, maxMp), 10, "%05d");
  gWbar[0].DrawFrame(&gScreen, 463, 138, 131, EffectParams{}, 0, false);
  Number(474, 138, maxMp, kNormal, 10, "%05d");
  for (const Figure& f : kFigures) {
    // The factor is tested before it is used, as -1 marks a plain figure and is no attribute to
    // read.
    const int32_t first = f.factor < 0 ? kNormal : Shade(c.GetData(f.factor), f.neutral);
    Number(408, f.y, c.GetData(f.attr), first, 10, "%4d");
  }
  for (const Resist& r : kResists) Number(592, r.y, c.GetData(r.attr), kNormal, 10, "%3d");
  const int32_t attack = c.GetData(43), defence = c.GetData(44), magic = c.GetData(46), hit = c.GetData(45);
  if (defence > 100) Window(298, 592, 94);
  if (defence < 100) Window(299, 592, 94);
  // Magic has one mark for both directions, while attack, defence and hit have separate marks for
  // above and below.
  if (magic != 100) Window(314, 592, 116);
  if (attack > 100) Window(304, 592, 160);
  if (attack < 100) Window(305, 592, 160);
  if (hit > 0) Window(306, 592, 182);
  if (hit < 0) Window(307, 592, 182);
  for (const Mark& m : kStatusMarks)
    if (c.GetData(m.status) != 0) Window(m.frame, m.x, m.y);
  Window(292, 48, 48);
}

// Items from bag slot 1 on, then the property names below them.
void clStatus::DrawItems(const clIcon& icon) {
  Window(288, 48, 48);
  int32_t row = 0;
  for (int32_t slot = 1; slot < icon.GetItemCount(); ++slot, ++row) {
    const int32_t item = icon.GetItem(slot);
    const int32_t y = 150 + 27 * row;
    gWbar[2].DrawFrame(&gScreen, 358, y, ItemData.GetData(item, 37, 0) + 2, EffectParams{}, 0, false);
    bool equipped = false;
    // A slot counts as equipped when one of the three equipment kinds points at it; frame 18 is
    // then drawn over the item's own icon.
    for (int32_t kind = 0; kind < 3; ++kind) equipped = equipped || icon.GetEquippedSlot(kind) == slot;
    if (equipped) gWbar[2].DrawFrame(&gScreen, 358, y, 18, EffectParams{}, 0, false);
    gFontSettings.textColour = kTextColour;
    DrawText(&gScreen, 382, y, ItemData.GetName(item));
  }
  // The row count runs on from the items, so after three items the first property stands at 150 +
  // 27 * 3 = 231. Negative entries are skipped without leaving a gap.
  for (int32_t state : icon.GetCharData()->GetStates()) {
    if (state < 0) continue;
    gFontSettings.textColour = kTextColour;
    DrawText(&gScreen, 358, 150 + 27 * row, gProperty.GetName(state));
    ++row;
  }
  Window(291, 48, 48);
  Window(293, 48, 48);
}

// Page 2: skills of a non-zero type; page 3: type 0; in learned order.
void clStatus::DrawSkills(const clIcon& icon) {
  Window(288, 48, 48);
  const clCharData& c = *icon.GetCharData();
  int32_t row = 0;
  for (int32_t pos = 0; pos < clCharData::kMaxSkills; ++pos) {
    const int32_t skill = c.GetSkill(pos);
    // An empty position is passed over rather than ending the loop, so skills stored behind it are
    // still listed.
    if (skill < 0) continue;
    const bool plain = SkillData.GetData(skill, 1, 0) == 0;
    if (plain != (page_ == 3)) continue;
    const int32_t y = 158 + 27 * row;
    gFontSettings.textColour = kTextColour;
    DrawText(&gScreen, 358, y - 8, SkillData.GetName(skill));
    const int32_t cost = SkillData.GetData(skill, 4, 0);
    if (page_ == 2) {
      Number(548, y - 2, cost, 96, 10, "%04d");
    } else {
      // Two digits from x 568 and four from x 548, each 10 wide, both end at 588, so the costs of
      // the two pages line up beside the mark at 592.
      Number(568, y - 2, cost, 96, 10, "%02d");
    }
    gWbar[0].DrawFrame(&gScreen, 592, y, SkillData.GetData(skill, 3, 0) == 0 ? 116 : 118, EffectParams{}, 0, false);
    ++row;
  }
  // The page number selects the frames: page 2 draws 289 and 294, page 3 draws 290 and 295.
  Window(287 + page_, 48, 48);
  Window(292 + page_, 48, 48);
}
