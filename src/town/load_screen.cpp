#include "town/load_screen.h"

#include <optional>

#include "battle/saved_game.h"
#include "engine/engine.h"
#include "town/city.h"

clLoad gLoad;

namespace {
constexpr int32_t kSoundLoad = 9;
constexpr int32_t kWindowFrame = 232, kLoadListFrame = 284;
}  // namespace

void clLoad::Open(clProcess* from) {
  returnScreen_ = from;
  OpenList();
}

void clLoad::Draw() {
  if (!StepWindow()) return;
  gComAni.DrawFrame(&gScreen, 48, 48, kWindowFrame + windowStep_, EffectParams{}, 0, false);
  if (windowStep_ < 2) return;
  DrawList(kLoadListFrame);
}

void clLoad::OnLButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundLoad);
  const std::string name = SlotFileName(cursor_ + 1);
  std::optional<Bytes> file = saved_game::ReadSaveFile(name);
  if (!file) return;
  // The town makes itself current and the load screen is left behind; a load
  // that fails (a refused file first of all) is said in the log.
  if (!gCity.LoadData(*file)) saved_game::LogBadSave(name);
}
