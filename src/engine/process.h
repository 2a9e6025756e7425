// The base of every screen, overlay and drawable object.
#pragma once
#include <cstdint>

struct RangeData;

// Handlers have empty bodies, so a subclass overrides just the events it needs, as clMoviePlayer
// does. The virtual destructor lets an object be deleted through a clProcess pointer.
class clProcess {
 public:
  virtual ~clProcess() = default;
  virtual void Release() {}
  virtual void Update() {}
  virtual void EnterDrawList() {}
  virtual void PostUpdate() {}
  virtual void Draw() {}
  virtual void OnKeyDown(int32_t key) {}
  virtual void OnKeyUp(int32_t key) {}
  virtual void OnLButtonDown(int32_t x, int32_t y, int32_t flags) {}
  virtual void OnRButtonDown(int32_t x, int32_t y, int32_t flags) {}
  virtual void OnLButtonUp(int32_t x, int32_t y, int32_t flags) {}
  virtual void OnRButtonUp(int32_t x, int32_t y, int32_t flags) {}
  virtual void OnMouseMove(int32_t x, int32_t y, int32_t flags) {}
  // The handlers that return something default to 0 or null, so callers must accept those answers.
  virtual int32_t Query(int32_t) { return 0; }
  virtual int32_t OnTargetChosen(const RangeData& range) { return 0; }
  virtual int32_t* GetLayerInfo(int32_t* page) { return nullptr; }
};
