/*
 * Loads a town, enters its scenes and keeps its background drawn. LoadCity reads the script, then
 * the texts, enters scene 0 and only then makes the town the current process, so a missing file
 * returns before the switch. From then on each Update runs the script before the background, so a
 * background set by a line is updated in the same frame.
 */
#include "town/city.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "dialogue/message.h"
#include "engine/colorbox.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "town/title.h"

clCity gCity;

namespace {

// "City%02d.dat" with 3 gives "City03.dat"; snprintf cuts a longer result to 31 characters and a
// zero.
std::string TownFileName(const char* format, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, format, static_cast<int>(n));
  return name;
}

}  // namespace

clCity::clCity() = default;

void clCity::Reset() {
  Release();
  scene_ = line_ = lineCount_ = 0;
  optionLevel_ = ifLevel_ = answerLevel_ = 1;
  viewX_ = viewY_ = 0;
  optionTexts_ = {};
  chosenOption_ = 0;
  optionCount_ = 0;
  optionNumbers_ = {};
  ClearParty();
  townNumber_ = 0;
  keepMessage_ = 0;
}

void clCity::LoadCity(int32_t n) {
  Release();
  // Boxes left by a battle would show through the town's tints.
  gColorBoxPool.Release();
  if (n == 0) {
    gTitle.Open();
    return;
  }
  // Set before EnterScene, which builds the file name in its error text from this number.
  townNumber_ = n;
  const std::string datName = TownFileName("City%02d.dat", n);
  std::optional<Bytes> file = LoadDataFile("City", datName);
  if (!file) {
    AddLogLinef(-1, "找不到檔案: %s\\%s", "City", datName.c_str());
    return;
  }
  script_ = std::make_shared<const Bytes>(std::move(*file));
  const std::string txtName = TownFileName("City%02d.txt", n);
  if (!gMessage.Load("City", txtName.c_str())) {
    AddLogLinef(-1, "找不到檔案: %s\\%s", "City", txtName.c_str());
    return;
  }
  gMessage.SetPos(100, 414);
  gMessage.SetColors(32767, 0, 1);
  gMessage.SetMetrics(14, 24, 25);
  gMessage.SetSelectColors(30546, 0, 1);
  gMessage.SetMaxLines(3);
  viewX_ = viewY_ = 0;
  EnterScene(0);
  gEngine.SetProcess(this);
}

// All checks come before the first change to scene_, line_ or running_, so a refused scene leaves
// the script's position alone; keepMessage_ is cleared either way.
void clCity::EnterScene(int32_t scene) {
  keepMessage_ = 0;
  if (scene < 0 || scene >= kScenes) {
    AddLogLinef(-1, "場景編號超出範圍:%d(0-15)", scene);
    return;
  }
  std::optional<SectionRecord> section;
  if (script_ != nullptr) section = GetSection(ByteSpan(*script_), scene);
  if (!section) {
    AddLogLinef(-1, "不正確的場景描述檔格式: %s\\%s", "City", TownFileName("City%02d.dat", townNumber_).c_str());
    return;
  }
  if (section->count <= 0) {
    AddLogLinef(-1, "嘗試進入空的場景:%d", scene);
    return;
  }
  scene_ = scene;
  lineCount_ = section->count;
  line_ = 0;
  running_ = 1;
  optionLevel_ = ifLevel_ = answerLevel_ = 1;
}

// Clamps the index: 20 reads text 15 and -3 reads text 0, so the result is never null. It points
// into optionTexts_ and is not a copy.
const char* clCity::GetOptionText(int32_t i) const {
  if (i > kMaxOptions - 1) i = kMaxOptions - 1;
  if (i < 0) i = 0;
  return optionTexts_[static_cast<size_t>(i)].data();
}

int32_t clCity::GetOptionNumber(int32_t row) const {
  if (row < 0 || row >= optionCount_) return -1;
  return optionNumbers_[static_cast<size_t>(row)];
}

void clCity::SetBackground(const Line& line) {
  char name[kNameBytes];
  // The field is copied at its full 17 bytes and its last byte forced to zero, so a name without a
  // terminator ends after 16 characters.
  std::copy_n(line.p + 4, kNameBytes, name);
  name[kNameBytes - 1] = 0;
  char file[kNameBytes + 8];
  std::snprintf(file, sizeof file, "%s.sf2", name);
  std::optional<Bytes> bank = LoadDataFile("City", file);
  if (!bank) {
    AddLogLinef(-1, "找不到背景檔:%s\\%s", "City", file);
    return;
  }
  SpriteRecord record;
  record.dst = &gScreen;
  record.x = 0;
  record.y = 0;
  record.depth = 0;
  record.image = std::make_shared<const Bytes>(std::move(*bank));
  record.randomStart = 0;
  record.loop = 1;
  record.frameStep = 1;
  record.cameraX = &viewX_;
  record.cameraY = &viewY_;
  background_.Init(record);
}

// ---- Screen

void clCity::Release() {
  // Town number, scene and party survive a release; Reset clears those as well.
  gEngine.ClearDraw();
  script_.reset();
  running_ = 0;
  background_.Release();
}

void clCity::Update() {
  RunScript();
  background_.Update();
}

void clCity::EnterDrawList() {
  background_.EnterDrawList();
  // The tint and the option menu draw the town through here too, so a kept message stays visible
  // beneath them.
  if (keepMessage_ == 1 && gEngine.GetProcess() != &gMessage) gEngine.AddDraw(&gMessage, kMessageDepth);
}

void clCity::PostUpdate() { background_.PostUpdate(); }
