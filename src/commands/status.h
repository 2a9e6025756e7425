// The unit status screen: one unit's figures on four pages (figures, items
// and properties, skills of a non-zero type, skills of type 0), opened for a
// clicked unit on the battle map and from the command menu, and for a party
// member from the town's roster. One
// program-wide object, gStatus.
#pragma once
#include <cstdint>

#include "engine/ani.h"
#include "engine/process.h"

class clIcon;

class clStatus : public clProcess {
 public:
  static constexpr int32_t kPages = 4;
  static constexpr int32_t kDepth = 10000000;
  static constexpr int32_t kWindowFrame = 286;
  static constexpr uint16_t kTextColour = 30546;

  // Nothing for a unit index without a piece. Otherwise keeps the unit,
  // loads its picture "Icon%03d.sf2" (attribute 6) from "Icon" (a unit
  // without one shows none), remembers the current screen and becomes
  // current on page 0. True when it opened.
  bool Open(int32_t unit);
  // The town's form, for a party member: the same screen over `town` (whose
  // draw list it enters in place of the battle scene's) with no call on the
  // battle scene. True when it opened.
  bool OpenInTown(const clIcon* member, clProcess* town);

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;

  bool IsOpen() const { return open_ != 0; }
  int32_t GetPage() const { return page_; }
  int32_t GetOpeningFrame() const { return openingFrame_; }
  int32_t GetUnit() const { return unit_; }
  clProcess* GetPrevious() const { return previous_; }
  const clAni& GetPicture() const { return picture_; }
  // The translucency level of the window while opening (0 once fully open).
  static int32_t OpeningLevel(int32_t openingFrame);

  // Benchmarks: the opening frame the next draw shows.
  void SetOpeningFrame(int32_t f) { openingFrame_ = f; }
  // Tests: back to the state of program start.
  void Reset() { *this = clStatus(); }

 private:
  void Close();
  void Begin(const clIcon& icon);
  // The unit shown: the town's member, or the battle scene's unit.
  const clIcon* Shown() const;
  void TurnPage(int32_t delta, int32_t sound);
  void DrawFigures(const clIcon& icon);
  void DrawItems(const clIcon& icon);
  void DrawSkills(const clIcon& icon);

  clProcess* previous_ = nullptr;
  int32_t unit_ = -1;
  uint8_t open_ = 0;
  int32_t openingFrame_ = 0;
  int32_t page_ = 0;
  clAni picture_;
  // The town's form: the member shown and the town beneath (null on the map).
  const clIcon* member_ = nullptr;
  clProcess* town_ = nullptr;
};

extern clStatus gStatus;
