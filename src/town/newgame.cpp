/*
 * Runs the choice between two characters that starts a new campaign. Open loads both portrait
 * banks and sets state_ to 1; PostUpdate then animates the portraits and raises step_ to kSteps,
 * while Draw turns step_ and choice_ into frames and positions. Confirming releases the title,
 * resets the campaign and loads the first town of the choice. Cancelling only clears state_, after
 * which PostUpdate counts step_ down and returns to the title.
 */
#include "town/newgame.h"

#include <algorithm>
#include <optional>

#include "battle/scene.h"
#include "data/flagmap.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "engine/music.h"
#include "town/city.h"
#include "town/title.h"

clNewGame gNewGame;

namespace {
constexpr int32_t kPortraitGroup = 4;
constexpr int32_t kNameColour = 30546;
const char* const kNames[2] = {"卡爾．范恩斯", "艾希莉．德溫"};
const char* const kBanks[2] = {"Icon000.sf2", "Icon001.sf2"};
constexpr int32_t kFirstTown[2] = {7, 20};
constexpr int32_t kPortraitX[2] = {235, -206};
constexpr int32_t kPortraitY[2][clNewGame::kSteps + 1] = {{166, 136, 106, 76, 46}, {172, 142, 112, 82, 52}};
}  // namespace

void StartFreshCampaign() {
  gCity.ClearParty();
  gScene.StartCampaign();
  gFlagMap.Restart();
}

void clNewGame::Reset() {
  FreePortraits();
  step_ = choice_ = state_ = 0;
}

void clNewGame::FreePortraits() {
  for (clAni& bank : portraits_) bank.Free();
}

void clNewGame::Open() {
  for (int32_t k = 0; k < 2; ++k) {
    portraits_[k].Free();
    std::optional<Bytes> file = LoadDataFile("Icon", kBanks[k]);
    // A bank whose data cannot be loaded stays empty, having been freed above; animation and
    // drawing then skip it through HasFile.
    if (file) portraits_[k].Attach(std::make_shared<const Bytes>(std::move(*file)), false);
  }
  PlayMusic(3);
  step_ = 0;
  choice_ = 0;
  state_ = 1;
  gEngine.SetProcess(this);
}

void clNewGame::EnterDrawList() { gEngine.AddDraw(this, 0); }

void clNewGame::PostUpdate() {
  for (clAni& bank : portraits_) {
    if (bank.HasFile()) bank.StepInGroup(kPortraitGroup, 1);
  }
  if (state_ == 1) {
    if (step_ < kSteps) ++step_;
    return;
  }
  // From step 4 the fifth closing update reaches -1, frees the portraits and hands over to the
  // title.
  if (--step_ < 0) {
    FreePortraits();
    PlayMusic(4);
    gEngine.SetProcess(&gTitle);
  }
}

void clNewGame::Draw() {
  const EffectParams none;
  clAni& ui = gWbar[2];
  // step_ is -1 once closing has finished, so the portrait table is indexed with a clamped copy.
  const int32_t step = std::max(0, std::min(step_, kSteps));
  ui.DrawFrame(&gScreen, 48, 48, 91, none, 0, false);
  ui.DrawFrame(&gScreen, 48, 48, 92 + choice_, none, 0, false);
  // Five frames for each choice: 94 to 98 for choice 0 and 99 to 103 for choice 1.
  ui.DrawFrame(&gScreen, 48, 48, 94 + 5 * choice_ + step_, none, 0, false);
  clAni& portrait = portraits_[static_cast<size_t>(choice_)];
  if (portrait.HasFile()) {
    portrait.DrawFrame(&gScreen, kPortraitX[choice_] + 48, kPortraitY[choice_][step] + 48, -1, none, 0, false);
  }
  if (step_ > 1) ui.DrawFrame(&gScreen, 48, 48, 102 + 3 * choice_ + step_, none, 0, false);
  gFontSettings.textColour = kNameColour;
  DrawText(&gScreen, 286, 66, kNames[choice_]);
}

void clNewGame::Choose(int32_t choice) {
  // Mouse moves call this again and again; without the test each one would restart the animation
  // from step 0.
  if (choice_ == choice) return;
  choice_ = choice;
  step_ = 0;
}

void clNewGame::OnKeyDown(int32_t) {
  switch (gKeyInput.GetKey()) {
    case 2: Choose(1); break;
    case 4: Choose(0); break;
    case 13:
    case 32: OnLButtonDown(0, 0, 0); break;
    case 27: OnRButtonDown(0, 0, 0); break;
    default: break;
  }
}

void clNewGame::OnMouseMove(int32_t x, int32_t, int32_t) {
  if (x < 320) Choose(1);
  if (x > 320) Choose(0);
}

void clNewGame::OnLButtonDown(int32_t, int32_t, int32_t) {
  const int32_t town = kFirstTown[choice_];
  gTitle.Release();
  FreePortraits();
  // Nothing of an earlier game in this run goes into the new one.
  StartFreshCampaign();
  gCity.LoadCity(town);
}

void clNewGame::OnRButtonDown(int32_t, int32_t, int32_t) { state_ = 0; }
