// Full-screen movies: an overlay screen that becomes current while a movie
// plays, has the engine present the movie's picture instead of the work
// image, and hands back to the screen it covered.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/process.h"
#include "platform/media.h"

// Longest movie name a town script may give.
constexpr size_t kMaxMovieName = 63;

class clMoviePlayer : public clProcess {
 public:
  // Routes movie sound to the shared device and makes the player ready.
  bool Init();
  // Opens the movie file and makes the player current over covered. False
  // (and the caller stays current) when not ready or the file cannot be
  // opened. A movie still playing is closed first. A music track above 0
  // starts when the movie ends.
  bool Play(const std::string& path, clProcess* covered, bool skippable, int32_t musicTrack);
  bool IsPlaying() const { return playing_; }
  // Copies the current picture to (0, 0) of a locked 16-bit display surface,
  // clipped to its pitch and height; the first copy of a movie clears the
  // surface first.
  void CopyToSurface(uint16_t* pixels, int32_t pitchBytes, int32_t height, bool rgb565);

  // Closes the movie, hands back to the covered screen, shows the mouse
  // cursor and starts the requested music. Nothing when no movie plays.
  void Release() override;
  void EnterDrawList() override;
  // Advances the picture when its time has come; the last frame ends it. A
  // movie with no frames ends as one that could not be opened (the covered
  // screen comes back, the music does not start).
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;

  bool IsReady() const { return ready_; }
  clProcess* GetCoveredProcess() const { return covered_; }
  // Program-start state, for tests: any movie is closed without handing back.
  void Reset();

 private:
  void OnButtonDown();
  void Close();

  bool ready_ = false;
  clProcess* covered_ = nullptr;
  bool skippable_ = false;
  std::unique_ptr<plat::Movie> movie_;
  int32_t frameRate_ = 0;
  int32_t musicTrack_ = 0;
  bool displayCleared_ = false;
  bool playing_ = false;
};

extern clMoviePlayer gMoviePlayer;

// The file of a movie named by a script or a screen ("<base>/MOVE/<name>.mov",
// found case-insensitively); empty for a name that is empty, longer than
// kMaxMovieName or could leave the folder ('/', '\', "..").
std::string MoviePath(std::string_view name);
