// The party roster (town command 16): the members' small portraits on fifteen
// places that spread out from the first while the window opens, the name of
// the member under the cursor, and the unit status screen of the chosen
// member over the town. One program-wide object, gPartyView.
#pragma once
#include <array>
#include <cstdint>

#include "engine/process.h"

class clPartyView : public clProcess {
 public:
  static constexpr int32_t kPlaces = 15;
  static constexpr int32_t kWindowFrame = 208;
  static constexpr int32_t kEmptyFrame = 199;
  struct Place {
    int32_t x, y;
  };
  // Place i of the table (view pixels).
  static Place TablePlace(int32_t i);
  // Where place i is drawn at window step s (work-image pixels).
  static Place DrawnPlace(int32_t i, int32_t step);

  // State 1, window step 0, cursor 0; remembers the current screen and
  // becomes current.
  void Open();

  void Update() override {}
  void PostUpdate() override {}
  void EnterDrawList() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  int32_t GetState() const { return state_; }
  int32_t GetWindowStep() const { return windowStep_; }
  int32_t GetCursor() const { return cursor_; }
  clProcess* GetReturnScreen() const { return return_; }
  // Members on the places: the first fifteen.
  static int32_t ShownMembers();

  // Tests: back to the state of program start.
  void Reset() { *this = clPartyView(); }

 private:
  int32_t state_ = 0;
  int32_t windowStep_ = 0;
  int32_t cursor_ = 0;
  clProcess* return_ = nullptr;
};

extern clPartyView gPartyView;

// Installs the item transfer, equipment and roster screens in the town's
// entry points.
void InstallPartyScreens();
