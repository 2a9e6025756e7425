// Commands 4-7: event sprites played from sprite banks that the script loads
// into 16 slots, and their control (clear, pause, resume, move, depth).
#include <cstring>
#include <string>

#include "battle/scene.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "engine/types.h"
#include "events/sceeve.h"

namespace {
namespace play {
// The block of 24 bytes runs from the sprite number at 4 through the wait byte at 27.
constexpr size_t kSprite = 4, kSlot = 5, kLayer = 6, kPixels = 7, kX = 8, kY = 12, kDepth = 16, kFirst = 20,
                 kLast = 22, kRelease = 24, kLoops = 25, kWait = 27, kBlock = 24;
}  // namespace play
namespace load {
constexpr size_t kName = 4, kNameWidth = 16, kSlot = 21;
}  // namespace load
namespace ctrl {
constexpr size_t kSub = 4, kSprite = 5, kDX = 6, kDY = 10, kFrames = 14, kWait = 22;
}  // namespace ctrl
// The sprite is set up this far up and left of its position; its scene event
// adds it back for the screen layer.
constexpr int32_t kOriginX = 274, kOriginY = 231;
}  // namespace

// Fills an empty bank slot from a file. A slot in use is refused rather than replaced, so a script
// must free it before loading another bank there. The slot is assigned only after the load
// succeeds and otherwise stays empty.
void clSceEve::CmdLoadAni(const uint8_t* line) {
  const int32_t slot = line[load::kSlot];
  if (slot >= kBankSlots) {
    LineFault("", "動畫檔存放格不正確:%d", slot);
    return;
  }
  if (banks_[slot]) {
    LineFault("", "動畫檔存放格%d使用中", slot);
    return;
  }
  const char* name = reinterpret_cast<const char*>(line + load::kName);
  // A name may use all 16 bytes with no terminator, hence the bounded length.
  std::string file(name, strnlen(name, load::kNameWidth));
  file += ".sf2";
  std::optional<Bytes> image = LoadDataFile("SceAni", file);
  if (!image) {
    LineFault("", "找不到動畫檔:%s\\%s", "SceAni", file.c_str());
    return;
  }
  banks_[slot] = std::make_shared<const Bytes>(std::move(*image));
}

void clSceEve::CmdFreeAni(const uint8_t* line) {
  const int32_t slot = line[4];
  if (slot >= kBankSlots) {
    LineFault("", "動畫檔存放格不正確:%d", slot);
    return;
  }
  // Sprites set up from the bank keep their share of the image until released.
  banks_[slot].reset();
}

// Starts a sprite from a loaded bank and posts the scene event that carries its playing range and
// loop count. The sprite number must be free, the bank slot filled and the layer valid; these
// checks come first, so a refused line leaves the sprite and its offsets as they were.
void clSceEve::CmdPlayAni(const uint8_t* line) {
  LeReader r{ByteSpan(line, LineLength(4))};
  const int32_t n = r.U8(play::kSprite);
  if (n >= kEventSprites) {
    LineFault("", "動畫編號不正確:%d", n);
    return;
  }
  clSprite& sprite = eventSprites_[n];
  if (sprite.IsLoaded()) {
    LineFault("", "指定動畫編號%d使用中", n);
    return;
  }
  const int32_t slot = r.U8(play::kSlot);
  if (slot >= kBankSlots) {
    LineFault("", "不正確的動畫檔存放格");
    return;
  }
  if (!banks_[slot]) {
    LineFault("", "指定到空的動畫檔存放格%d", slot);
    return;
  }
  // Read as signed because -1 is a valid layer here.
  const int32_t layer = r.I8(play::kLayer);
  if (layer < -1 || layer >= gScene.GetLayerCount()) {
    LineFault("", "指定到不正確的層頁%d(-1-%d)", layer, gScene.GetLayerCount());
    return;
  }
  int32_t frames = 0;
  {
    // This temporary animation is attached only to count the bank's frames; the count stays 0 if
    // attaching fails.
    clAni counter;
    if (counter.Attach(banks_[slot], false)) frames = counter.GetFrameCount();
  }
  int32_t first = r.I16(play::kFirst), last = r.I16(play::kLast);
  // A negative frame stands for the bank's last one: with 12 frames, -1 becomes 11. First -1 and
  // last 0 therefore play the bank backwards, from 11 to 0.
  if (first < 0) first = frames - 1;
  if (last < 0) last = frames - 1;
  int32_t loops = r.U16(play::kLoops);
  const bool wait = r.U8(play::kWait) != 0;
  // Waiting for an endless animation would never finish, so the line is reported and then played
  // once instead of being dropped.
  if (loops == 0 && wait) {
    LineFault("", "'無限循環'+'等待'->系統鎖死, 循環失效");
    loops = 1;
  }
  int32_t x = r.I32(play::kX), y = r.I32(play::kY);
  if (r.U8(play::kPixels) == 0) {
    x = static_cast<int32_t>(int64_t{x} * gSettings.tileWidth);
    y = static_cast<int32_t>(int64_t{y} * gSettings.tileHeight);
  }
  // Clears the offset and pause that an earlier use of the same sprite number may have left.
  aniOffX_[n] = aniOffY_[n] = 0;
  paused_[n] = 0;

  SpriteRecord rec;
  rec.dst = &gScreen;
  // A position of (300, 240) is stored as (26, 9).
  rec.x = static_cast<int32_t>(int64_t{x} - kOriginX);
  rec.y = static_cast<int32_t>(int64_t{y} - kOriginY);
  rec.depth = r.I32(play::kDepth);
  rec.image = banks_[slot];
  rec.randomStart = 0;
  rec.loop = 0;
  rec.frameStep = first <= last ? 1 : -1;
  rec.mode = 0;
  rec.soundOn = 1;
  sprite.Init(rec);
  // Done after Init, which sets up the sprite from the record; the record itself has no field set
  // for the start frame.
  sprite.GetAni().SetFrame(first, 0);

  SceneEventRecord e;
  e.SetType(7);
  // The raw bytes go in first, then the resolved values: the line's own frames may be negative,
  // and its loop count uses 0 for endless.
  std::memcpy(&e.Image()[9], line + play::kSprite, play::kBlock);
  e.SetI32(sev::play::kHolding, 0);
  e.SetI32(sev::play::kLastFrame, last);
  e.SetI32(sev::play::kFirstFrame, first);
  e.SetI32(sev::play::kPlays, loops == 0 ? -1 : loops);  // the scene event's -1 is endless
  gScene.AddSceneEvent(e);
  if (wait) Wait();
}

// The sprite number is checked before the sub-operation, so it must be valid for each of them.
// Only the move posts a scene event; the others act at once.
void clSceEve::CmdAniCtrl(const uint8_t* line) {
  LeReader r{ByteSpan(line, LineLength(7))};
  const int32_t n = r.U8(ctrl::kSprite);
  if (n >= kEventSprites) {
    LineFault("", "動畫編號不正確:%d", n);
    return;
  }
  const int32_t sub = r.U8(ctrl::kSub);
  switch (sub) {
    case 0:
      // Releases the sprite only; its bank stays in the slot until the free command empties it.
      eventSprites_[n].Release();
      break;
    case 1:
      paused_[n] = 1;
      break;
    case 2:
      paused_[n] = 0;
      break;
    case 3: {
      const int32_t frames = r.I32(ctrl::kFrames);
      // Checked before Wait() is called, so a refused move neither waits nor posts an event.
      if (frames <= 0) {
        LineFault("", "不正確的移動步數:%d(>0)", frames);
        return;
      }
      const uint8_t wait = r.U8(ctrl::kWait);
      if (wait != 0) Wait();
      SceneEventRecord e;
      e.SetType(8);
      e.SetI32(sev::spritemove::kSprite, n);
      e.SetI32(sev::spritemove::kWait, wait);
      e.SetI32(sev::spritemove::kDY, r.I32(ctrl::kDY));
      e.SetI32(sev::spritemove::kDX, r.I32(ctrl::kDX));
      e.SetI32(sev::spritemove::kFrames, frames);
      gScene.AddSceneEvent(e);
      break;
    }
    case 4:
      // The depth is taken from the field that a move uses for its horizontal distance.
      eventSprites_[n].SetDepth(r.I32(ctrl::kDX));
      break;
    default:
      LineFault("", "錯誤的動畫命令:%d", sub);
      break;
  }
}
