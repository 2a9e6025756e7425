// Loading a battle map into the scene and taking it down again.
#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/chest.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "events/sceeve.h"

void clScene::Release() {
  gSceEve.Release();
  gEngine.ClearDraw();
  gCursor.Release();
  ReleasePieces();
}

void clScene::ReleasePieces() {
  // A released map n is kept as -n; releasing twice keeps it negative.
  if (campaign_.mapNumber > 0) campaign_.mapNumber = -campaign_.mapNumber;
  tiles_.clear();
  mapColumns_ = mapRows_ = 0;
  layers_.clear();
  chests_.clear();
  icons_.clear();
  spriteCache_.clear();
  viewX_ = viewY_ = 0;
  keyScrollFrames_ = 0;
  glideDone_ = glideTotal_ = 0;
  edgeFrames_ = 0;
  ClearSceneEvents();
}
