// Fuzzes the battle's list windows: item, skill and base tables and two
// adjacent own units' bags, equipment and learned skills from the input,
// then keys, clicks, pointer moves and frames from the input through the
// skill window, the item sub-menu, item use, battle equip, discard and the
// exchange (and the target selection they open). Every screen the windows
// hand over to beyond these goes straight back to the battle scene.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/battle_equip.h"
#include "commands/command_menu.h"
#include "commands/command_windows.h"
#include "commands/item_drop.h"
#include "commands/item_menu.h"
#include "commands/item_trade.h"
#include "commands/item_use.h"
#include "commands/skill_menu.h"
#include "commands/target_select.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"

namespace {

constexpr int32_t kColumns = 6, kRows = 4;
// Both limits bound one input: steps count operations, while frames count calls of Frame, of which
// a single step can ask for six.
constexpr int32_t kMaxSteps = 200, kMaxFrames = 400;

// Hands out the input front to back through one shared position, so the order of the calls decides
// what each byte means.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Yields zero once the input is used up, so set-up code can go on reading without checking Done.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // n bytes of the input, zero past its end.
  Bytes Take(size_t n) {
    Bytes out(n, 0);
    for (size_t i = 0; i < n && at_ < size_; ++i) out[i] = data_[at_++];
    return out;
  }
  bool Done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A table file: one section, records from byte 24, the count at 12.
Bytes Table(Reader& in, size_t count, size_t recordSize) {
  // The 24 bytes are an 8-byte file header and one 16-byte section entry. Single bytes are enough
  // for the little-endian fields because the callers pass counts of at most 8.
  Bytes out(24, 0);
  out[0] = 1;
  out[8] = 24;
  out[12] = static_cast<uint8_t>(count);
  for (size_t k = 0; k < count; ++k) {
    // Take pads with zeros, so the table keeps the full length its count promises even when the
    // input ends early.
    const Bytes r = in.Take(recordSize);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// Compares addresses with the known screens. Null matches none of them, so Frame also replaces a
// missing process with the scene.
bool Window(const clProcess* p) {
  return p == &gSkillMenu || p == &gItemMenu || p == &gItemUse || p == &gBattleEquip || p == &gItemDrop ||
         p == &gItemTrade || p == &gTargetSelect || p == &gCommandMenu || p == &gScene;
}

// Shared by all steps of one input and set back to zero before its first step.
int32_t gFrames = 0;

// The current screen's frame with its draw pass; screens outside the windows
// give the scene back.
void Frame() {
  if (gFrames++ >= kMaxFrames) return;
  ++gFrameCount;
  // Repeated before each call into the screen, because Update or the drawing may have switched the
  // process; the pointer is fetched anew for the same reason.
  if (!Window(gEngine.GetProcess())) gEngine.SetProcess(&gScene);
  gEngine.ClearDraw();
  if (clProcess* p = gEngine.GetProcess()) p->Update();
  if (!Window(gEngine.GetProcess())) gEngine.SetProcess(&gScene);
  if (clProcess* p = gEngine.GetProcess()) p->EnterDrawList();
  gEngine.DrawAll();
  if (!Window(gEngine.GetProcess())) gEngine.SetProcess(&gScene);
  if (clProcess* p = gEngine.GetProcess()) p->PostUpdate();
}

void SetUpOnce() {
  // The fuzzer calls the entry point many times in one process, so the screen is created only on
  // the first call.
  static bool done = false;
  if (done) return;
  done = true;
  gScreen.Create(736, 576, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  Reader in(data, size);
  // Gives 1 to 8 items and 1 to 6 skills. Neither can be zero, which the remainders by these
  // counts below depend on.
  const size_t items = 1 + in.Byte() % 8, skills = 1 + in.Byte() % 6;
  if (!ItemData.LoadFrom(Table(in, items, clItemData::kRecordSize))) return 0;
  if (!SkillData.LoadFrom(Table(in, skills, clSkillData::kRecordSize))) return 0;
  if (!gBaseData.LoadFrom(Table(in, 1, clBaseData::kRecordSize))) return 0;

  gScene.Release();
  gScene.SetMapForTests(kColumns, kRows);
  ResetCommandScreens();
  for (int32_t u = 0; u < 2; ++u) {
    UnitRecord rec;
    // Unit 0 stands at x 48 and unit 1 at x 96 in the same row, one 48-pixel step apart.
    rec.x = (1 + u) * 48;
    rec.y = 48;
    rec.scrollX = gScene.GetViewXPtr();
    rec.scrollY = gScene.GetViewYPtr();
    rec.chr.SetData(attr::kPresent, 1);
    rec.chr.SetData(attr::kCamp, 1);
    // HP is 1 to 256, so no unit starts at zero, while MP may be zero.
    rec.chr.SetData(attr::kHP, 1 + in.Byte());
    rec.chr.SetData(attr::kMP, in.Byte());
    rec.chr.SetData(attr::kBaseMove, 3);
    // The remainder keeps the sign, giving -2 to 2: byte 200 becomes -56, then -2.
    for (int32_t k = 21; k <= 25; ++k) rec.chr.SetData(k, static_cast<int8_t>(in.Byte()) % 3);
    const int32_t learned = in.Byte() % 17;
    for (int32_t k = 0; k < learned; ++k) rec.chr.AddSkill(in.Byte() % static_cast<int32_t>(skills));
    auto icon = std::make_unique<clIcon>();
    icon->Init(nullptr, rec);
    const int32_t bag = in.Byte() % 13;
    for (int32_t k = 0; k < bag; ++k) icon->AddItem(in.Byte() % static_cast<int32_t>(items));
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t slot = in.Byte() % 13;
      // The count test comes first, so CanEquip is asked only about a filled slot; the bag must
      // therefore be filled before this loop.
      if (slot < icon->GetItemCount() && icon->CanEquip(slot)) icon->Equip(slot);
    }
    gScene.AddIcon(std::move(icon));
  }
  gScene.SetCursor(48, 48);
  gEngine.SetProcess(&gScene);
  gFrames = 0;

  static constexpr int32_t kKeys[] = {clKeyInput::kUp,    clKeyInput::kLeft, clKeyInput::kDown, clKeyInput::kRight,
                                      13, clKeyInput::kEscape, clKeyInput::kSpace};
  for (int32_t step = 0; step < kMaxSteps && !in.Done() && gFrames < kMaxFrames; ++step) {
    // Each step takes three bytes even if its operation ignores some; a last, partial step is
    // filled with zeros.
    const uint8_t op = in.Byte();
    const uint8_t a = in.Byte(), b = in.Byte();
    const int32_t unit = a % 2;
    clProcess* current = gEngine.GetProcess();
    switch (op % 10) {
      case 0: gSkillMenu.Open(unit, b % 2, b / 2 % 2); break;
      case 1: gItemMenu.Open(unit, b % 2); break;
      case 2: gItemUse.Open(unit, b % 2); break;
      case 3: gBattleEquip.Open(unit); break;
      case 4: gItemDrop.Open(unit); break;
      case 5: {
        // Builds the request by hand, with the other unit as its path entry, so the exchange is
        // reached without going through target selection.
        TargetRequest r;
        r.actor = unit;
        r.pathLength = 1;
        r.path[0] = static_cast<uint8_t>(1 - unit);
        gItemTrade.OnTargetChosen(r);
        break;
      }
      case 6:
        // The key state is set before the screen's handler runs, and the key is released within
        // the same step.
        gKeyInput.KeyDown(kKeys[a % 7]);
        if (current != nullptr) current->OnKeyDown(kKeys[a % 7]);
        gKeyInput.KeyUp(kKeys[a % 7]);
        gKeyInput.Clear();
        break;
      case 7:
        // Keeps the pointer within 640 x 480: a = 200 gives 1000, then x = 360.
        if (current != nullptr) current->OnMouseMove(a * 5 % 640, b * 2 % 480, 0);
        break;
      case 8:
        if (current != nullptr) {
          // The low bit of a picks the button and also feeds x, so left clicks land on multiples
          // of 10 and right clicks on odd multiples of 5.
          if (a % 2 == 0) {
            current->OnLButtonDown(a * 5 % 640, b * 2 % 480, 1);
          } else {
            current->OnRButtonDown(a * 5 % 640, b * 2 % 480, 2);
          }
        }
        break;
      default:
        // Runs one to six frames. Frame returns at once when the limit is reached, so the loop
        // needs no check of its own.
        for (int32_t f = 0; f < 1 + a % 6; ++f) Frame();
        break;
    }
  }
  ResetCommandScreens();
  gScene.Release();
  ClearLog();
  return 0;
}
