/*
 * Shows the four save slots in an animated window over the town and writes the running game into
 * the chosen one. Opening reads the head of each slot file into arrays that share the slot index,
 * and drawing then works from those arrays without touching the files. The window moves one step
 * per Draw; a right click only sets the closing state, and StepWindow hands over to ReturnScreen
 * once the step is back at 0. The base class holds rows, keys and mouse, while the derived screen
 * supplies the click action and the return screen. After a save the heads are read again, so the
 * list shows the new contents.
 */
#include "town/save_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/saved_game.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/namedata.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "town/city.h"
#include "town/entry_points.h"
#include "town/load_screen.h"

clSave gSave;

namespace {

constexpr int32_t kSoundSave = 9, kSoundUp = 12, kSoundDown = 13, kSoundClose = 14;
constexpr int32_t kTextColour = 30546;
constexpr int32_t kWindowFrame = 232, kRowFrame = 236, kCursorFrame = 240;
constexpr int32_t kSaveListFrame = 285;
// Small portraits in the third battle interface bank, by base record 0-9.
constexpr std::array<int32_t, 10> kPortraitFrame{22, 21, 27, 26, 20, 28, 27, 27, 24, 23};

// Cuts the text to 40 bytes plus the terminator, and turns a null name into an empty one.
void CopyText(std::array<char, clSlotList::kTextBytes>& field, const char* text) {
  std::snprintf(field.data(), field.size(), "%s", text != nullptr ? text : "");
}

}  // namespace

// Files are numbered from 1 and rows from 0, so callers pass the row plus one.
std::string clSlotList::SlotFileName(int32_t slot) {
  char name[32];
  std::snprintf(name, sizeof name, "Vek%03d.sav", slot);
  return name;
}

void clSlotList::FormatPlayTime(int64_t seconds, char* out, size_t size) {
  // Only the hours are capped, while minutes and seconds run on: 3725 seconds give 01:02:05 and
  // 360061 give 99:01:01.
  const int64_t hours = std::min<int64_t>(seconds / 3600, 99);
  std::snprintf(out, size, "%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>((seconds / 60) % 60),
                static_cast<int>(seconds % 60));
}

void clSlotList::ReadHeaders() {
  using namespace saved_game;
  for (int32_t i = 0; i < kSlots; ++i) {
    const size_t s = static_cast<size_t>(i);
    std::optional<Bytes> file = ReadSaveFile(SlotFileName(i + 1));
    if (!file) {
      titles_[s][0] = 0;
      // Zero seconds is the mark of an empty slot, by which DrawList skips the row.
      seconds_[s] = 0;
      levels_[s] = 0;
      continue;
    }
    const ByteSpan data(*file);
    // The check has to pass before anything is read at the fixed offsets below.
    if (!clCity::CheckData(data)) {
      titles_[s][0] = 0;
      names_[s][0] = 0;
      seconds_[s] = 0;
      levels_[s] = 0;
      counts_[s] = 0;
      continue;
    }
    const int32_t count = ReadI32(data, kCountAt);
    counts_[s] = count;
    // The file holds the map number negated, so -5 means scene 5. Negating in 64 bits keeps the
    // lowest 32-bit value from overflowing; its result, 2147483648, does not fit and is replaced
    // by -1.
    const int64_t map = -static_cast<int64_t>(ReadI32(data, kMapAt));
    CopyText(titles_[s], gNameData.GetSceneName(map > INT32_MAX ? -1 : static_cast<int32_t>(map)));
    seconds_[s] = PlaySeconds(ReadI32(data, kRatingAt));
    // Cleared first, so a save without members does not keep the leader of an earlier read.
    levels_[s] = 0;
    names_[s][0] = 0;
    clCharData scratch;
    // counts_ keeps the count as stored, so the limit of 40 portraits is applied here and again in
    // DrawList. Each member entry begins with a unit record, which is skipped to reach the
    // character data.
    for (int32_t k = 0; k < std::min(count, kPortraits); ++k) {
      scratch.Load(data.data() + kMembersAt + kMemberSize * static_cast<size_t>(k) + UnitRecord::kSize);
      portraits_[s][static_cast<size_t>(k)] = scratch.GetData(attr::kBaseId);
      if (k == 0) {
        levels_[s] = scratch.GetData(attr::kLevel);
        CopyText(names_[s], gNameData.GetName(scratch.GetData(attr::kBaseId)));
      }
    }
  }
}

void clSlotList::OpenList() {
  windowStep_ = 0;
  state_ = 1;
  cursor_ = 0;
  // The rows are filled before the screen becomes current, so the first Draw already has them.
  ReadHeaders();
  gEngine.SetProcess(this);
}

void clSlotList::EnterDrawList() {
  gCity.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

// Opening goes through steps 1, 2 and 3 and stays there. Closing from 3 still draws at 2 and 1;
// the third call reaches 0, makes the return screen current and returns false, so the caller must
// draw nothing more.
bool clSlotList::StepWindow() {
  if (state_ == 1) {
    windowStep_ = std::min(windowStep_ + 1, 3);
    return true;
  }
  windowStep_ = std::max(windowStep_ - 1, 0);
  if (windowStep_ > 0) return true;
  gEngine.SetProcess(ReturnScreen());
  return false;
}

void clSlotList::DrawList(int32_t listFrame) {
  const EffectParams none;
  gComAni.DrawFrame(&gScreen, 48, 48, listFrame, none, 0, false);
  gFontSettings.textColour = kTextColour;
  gFontSettings.shadowColour = 1;
  gFontSettings.outline = 0;
  char text[32];
  for (int32_t i = 0; i < kSlots; ++i) {
    const size_t s = static_cast<size_t>(i);
    if (seconds_[s] == 0) continue;
    const int32_t b = kRowTop[s] + 48;
    gComAni.DrawFrame(&gScreen, 48, 48, kRowFrame + i, none, 0, false);
    // j counts portraits drawn and k counts members, so a member whose base record has no portrait
    // leaves no gap. The third one drawn stands at x 174 + 66 = 240.
    int32_t j = 0;
    for (int32_t k = 0; k < std::min(counts_[s], kPortraits); ++k) {
      const int32_t base = portraits_[s][static_cast<size_t>(k)];
      if (base < 0 || base >= static_cast<int32_t>(kPortraitFrame.size())) continue;
      gWbar[2].DrawFrame(&gScreen, 174 + 33 * j, b, kPortraitFrame[static_cast<size_t>(base)], none, 0, false);
      ++j;
    }
    if (counts_[s] > 0) {
      DrawText(&gScreen, 448, b + 4, names_[s].data());
      std::snprintf(text, sizeof text, "Lv:%02d", levels_[s]);
      DrawText(&gScreen, 548, b + 4, text);
    }
    DrawText(&gScreen, 174, b + 40, titles_[s].data());
    FormatPlayTime(seconds_[s], text, sizeof text);
    DrawText(&gScreen, 508, b + 40, text);
  }
  gComAni.DrawFrame(&gScreen, 48, kRowTop[static_cast<size_t>(cursor_)] - 2, kCursorFrame, none, 0, false);
}

void clSlotList::OnKeyDown(int32_t) {
  switch (gKeyInput.GetKey()) {
    case 1:
      gIntFace.PlayFrameSound(kSoundUp);
      // Adding 3 modulo 4 is one row up without a negative value: row 0 wraps to row 3.
      cursor_ = (cursor_ + 3) % kSlots;
      break;
    case 3:
      gIntFace.PlayFrameSound(kSoundDown);
      cursor_ = (cursor_ + 1) % kSlots;
      break;
    case 13:
    case 32: OnLButtonDown(0, 0, 0); break;
    case 27: OnRButtonDown(0, 0, 0); break;
    default: break;
  }
}

void clSlotList::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundClose);
  state_ = 0;
}

void clSlotList::OnMouseMove(int32_t, int32_t y, int32_t) {
  // Each row takes a band of 100 pixels starting at y 20, so y 120 is row 1 and y 420 gives 4,
  // which is rejected.
  const int32_t row = (y - 20) / 100;
  if (row < 0 || row >= kSlots || row == cursor_) return;
  gIntFace.PlayFrameSound(row > cursor_ ? kSoundDown : kSoundUp);
  cursor_ = row;
}

// --- The save screen ---

void clSave::Open() { OpenList(); }

clProcess* clSave::ReturnScreen() { return &gCity; }

void clSave::Draw() {
  if (!StepWindow()) return;
  gComAni.DrawFrame(&gScreen, 48, 48, kWindowFrame + windowStep_, EffectParams{}, 0, false);
  DrawList(kSaveListFrame);
}

// Saves into the row under the cursor, wherever the click fell. Reading the heads again makes the
// row show what the file now holds.
void clSave::OnLButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundSave);
  gCity.SaveData(buffer_);
  saved_game::WriteSaveFile(SlotFileName(cursor_ + 1), buffer_);
  ReadHeaders();
}

void InstallSaveScreens() {
  gTownEntries.openSave = [] { gSave.Open(); };
  // The load screen is told who opened it, whereas the save screen always goes back to the town.
  gTownEntries.openLoad = [](clProcess* from) { gLoad.Open(from); };
}
