// The target selection: aims an attack, a skill or an item use over the
// battle map. It computes the reach of the request, aims at the place that
// hits the most units, lets the player move the aim and hands its own copy of
// the request, with the aimed tile and the hit units filled in, to the
// requester's OnTargetChosen. One program-wide object, gTargetSelect.
#pragma once
#include <cstdint>

#include "data/rangedata.h"
#include "engine/ani.h"
#include "engine/process.h"

// What opens the target selection: the reach (a whole RangeData), the acting
// unit, two values the opening screen keeps for itself, and the requester.
// The requester receives the filled request as its RangeData part and reads
// the rest through TargetRequest::From.
struct TargetRequest : RangeData {
  int32_t actor = 0;
  int32_t spare0 = 0, spare1 = 0;
  clProcess* requester = nullptr;

  // The request whose range part OnTargetChosen received. Only the target
  // selection calls OnTargetChosen of a requester, always with a request.
  static const TargetRequest& From(const RangeData& range) { return static_cast<const TargetRequest&>(range); }
};

class clTargetSelect : public clProcess {
 public:
  // Strip arrows are drawn with their parts at (274, 231) from the frame origin.
  static constexpr int32_t kArrowX = -274, kArrowY = -231;
  static constexpr int32_t kDepth = 12;
  static constexpr int32_t kCursorDepth = 1000000;

  // Copies the request, aims, remembers the current screen and becomes
  // current; false for a null request.
  bool Open(const TargetRequest* request);
  // Strip facing 1-4 (others change nothing): turns the actor and computes
  // the reach again.
  void SetFacing(int32_t facing);

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  const TargetRequest& GetRequest() const { return request_; }
  clProcess* GetPrevious() const { return previous_; }
  bool IsGliding() const { return gliding_ != 0; }
  int32_t GetGlideSlot() const { return glideSlot_; }
  int32_t GetFacingGroup() const { return facingGroup_; }
  bool InTileStage() const { return tileStage_ != 0; }
  clAni& GetArrow() { return arrow_; }

  // Tests: back to the state of program start.
  void Reset();

 private:
  int32_t CountAt(int32_t tx, int32_t ty);

  TargetRequest request_;
  clProcess* previous_ = nullptr;
  clAni arrow_;
  uint8_t gliding_ = 0;
  int32_t glideSlot_ = -1;
  int32_t facingGroup_ = 0;
  uint8_t tileStage_ = 0;
};

extern clTargetSelect gTargetSelect;
