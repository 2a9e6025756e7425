// The battle event runner: the interpreter of a map's event scripts, its
// triggers and its queue. One program-wide object, gSceEve.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/process.h"
#include "engine/sprite.h"
#include "engine/types.h"

// A turn event of the map file (section 4, 6 bytes).
struct TurnEventRecord {
  static constexpr size_t kSize = 6;
  uint16_t firstTurn = 0;
  uint16_t lastTurn = 0;
  uint8_t side = 0;  // 0 own side, 1 allies, 2 enemies, 3 any side
  uint8_t event = 0;
};

// A map event of the map file (section 5, 3 bytes); data layer 3 of a tile
// names one by its index.
struct MapEventRecord {
  static constexpr size_t kSize = 3;
  static constexpr uint8_t kStop = 0, kCross = 1, kFixed = 2;
  uint8_t kind = 0;
  uint8_t side = 0;
  uint8_t event = 0;
};

class clSceEve : public clProcess {
 public:
  // Tests: back to the state of program start.
  void Reset();

  // Ends everything of the map's events: script image, both tables, wait flag.
  void Release() override;
  // Loads map n's event scripts ("Eve%02d.dat" in "Scene") and copies the
  // turn-event and map-event tables out of the map file image. A missing
  // event file or table is logged; the map then has fewer or no events.
  void ReadEve(int32_t n, ByteSpan mapFile);
  bool HasEventFile() const { return hasFile_; }
  int32_t GetTurnEveCount() const { return static_cast<int32_t>(turnEvents_.size()); }
  const TurnEventRecord* GetTurnEve() const { return turnEvents_.empty() ? nullptr : turnEvents_.data(); }
  int32_t GetMapEveCount() const { return static_cast<int32_t>(mapEvents_.size()); }
  const MapEventRecord* GetMapEve() const { return mapEvents_.empty() ? nullptr : mapEvents_.data(); }

  // Asks the runner to run no further script line in this frame. Called by
  // waiting commands, waited scene events and the message window.
  void Wait() { waiting_ = 1; }
  bool IsWaiting() const { return waiting_ != 0; }
  void ClearWait() { waiting_ = 0; }

  // Points the map cursor at map pixel (x, y); mode 1 also sets the scene's
  // cursor, mode 2 also brings the view so that the position is near the
  // middle.
  static void FocusTile(int32_t x, int32_t y, int32_t mode);

  // --- Event sprites (0-31), placed every frame by their scene events. ---
  static constexpr int32_t kEventSprites = 32;
  // Sprite n; sprite 0 (with a log line) for n outside 0-31.
  clSprite* GetAniPtr(int32_t n);
  // The sprite's offsets; 0 (with a log line) for n outside 0-31.
  int32_t GetAniOffX(int32_t n);
  int32_t GetAniOffY(int32_t n);
  // Sets both offsets; n outside 0-31 logs and changes nothing.
  void SetAniCood(int32_t n, int32_t x, int32_t y);
  // Releases every event sprite (their offsets stay).
  void ReleaseEventSprites();

 private:
  uint8_t waiting_ = 0;
  bool hasFile_ = false;
  Bytes eventFile_;
  std::vector<TurnEventRecord> turnEvents_;
  std::vector<MapEventRecord> mapEvents_;
  std::array<clSprite, kEventSprites> eventSprites_;
  std::array<int32_t, kEventSprites> aniOffX_{};
  std::array<int32_t, kEventSprites> aniOffY_{};
};

extern clSceEve gSceEve;

// Brings the view and the cursor to the first present own-side unit (unit
// order) that has not acted and is in none of the statuses 70, 71 and 73;
// nothing when there is none.
void FocusFirstPlayerUnit();
