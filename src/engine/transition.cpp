// Screen transitions: a snapshot of the last picture, broken up over the new
// screen's pictures by the frames of a transition file.
#include <algorithm>
#include <memory>

#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {
constexpr size_t kHeaderBytes = 4;
constexpr size_t kEntryBytes = 16;
}  // namespace

bool clEngine::LoadTransition(const char* name) {
  SetTransitionState(nullptr, 0);
  if (name == nullptr) return false;
  std::optional<Bytes> file = LoadDataFile("Data", name);
  if (!file) {
    AddLogLinef(-1, "找不到效果檔:%s\\%s", "Data", name);
    return false;
  }
  // The count is limited to the frame entries the file holds; a file too
  // short for its count plays nothing.
  int32_t count = 0;
  if (file->size() >= kHeaderBytes) {
    LeReader r{ByteSpan(file->data(), file->size())};
    const uint64_t declared = r.U32(0);
    const uint64_t entries = (file->size() - kHeaderBytes) / kEntryBytes;
    count = static_cast<int32_t>(std::min<uint64_t>({declared, entries, static_cast<uint64_t>(INT32_MAX)}));
  }
  SetTransitionState(std::make_shared<const Bytes>(std::move(*file)), count);
  snapshot_.Blit(&gScreen, gSettings.tileWidth, gSettings.tileHeight, snapshot_.GetWidth(), snapshot_.GetHeight(), 0,
                 0);
  return true;
}

void clEngine::DrawTransitionFrame(int32_t frame) {
  if (!transitionFile_) return;
  gScreen.DrawRle(&snapshot_, gSettings.tileWidth, gSettings.tileHeight,
                  ByteSpan(transitionFile_->data(), transitionFile_->size()), frame);
}

void clEngine::StepTransition() {
  if (transitionNext_ >= transitionCount_) return;
  DrawTransitionFrame(transitionNext_);
  ++transitionNext_;
}
