// Shared set-up of the command-screen tests: a started headless engine, the
// battle tables, a map drawn as text with its units, the cursor banks, an
// interface bank whose frame sounds differ in length (so each played sound is
// known by its length) and whose groups 1-4 hold the strip arrows, a window
// bank whose frames are solid squares of known colours, unit events that end
// at once, and combat descriptions that apply their hits in a few frames.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_test_support.h"
#include "battle/cursor.h"
#include "battle/entry_points.h"
#include "battle/scene.h"
#include "combat/combat_support.h"
#include "commands/action_run.h"
#include "commands/command_menu.h"
#include "commands/command_windows.h"
#include "commands/move_select.h"
#include "commands/popmsg.h"
#include "commands/target_select.h"
#include "data/chest.h"
#include "data/namedata.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "fixtures/event_assembler.h"
#include "fixtures/map_builders.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/transition_builder.h"

namespace cmt {

// Interface sounds played since the last clear, by number (0-14).
inline std::vector<int32_t>& Sounds() {
  static std::vector<int32_t> sounds;
  return sounds;
}
constexpr int32_t kSoundLengthBase = 100;
inline void RecordSound(int32_t, int32_t, int32_t, const uint8_t*, int32_t length) {
  Sounds().push_back(length - kSoundLengthBase);
}

// Colours of the window bank's frames and of the arrows.
inline uint16_t WindowColour(int32_t frame) { return static_cast<uint16_t>(0x0400 + frame); }
inline uint16_t ArrowColour(int32_t group) { return static_cast<uint16_t>(0x7000 + group); }
constexpr int32_t kSquare = 16;  // side of every drawn square

// Frames 0-14 play sound n (length 100 + n); groups 1-4 are one arrow frame each.
inline fx::Bytes InterfaceBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = kSquare;
  for (int32_t n = 0; n < 15; ++n) {
    fx::Sf2Sound s;
    s.pcm.assign(static_cast<size_t>(kSoundLengthBase + n), 128);
    b.AddSound(s);
    fx::Sf2Frame f;
    f.sound = n;
    b.AddFrame(f);
  }
  b.groups[0] = 15;
  for (int32_t g = 1; g <= 4; ++g) {
    // Parts at (274 - 16, 231): the arrow lands just left of the actor's tile.
    const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(ArrowColour(g)))});
    b.AddSpriteFrame(sprite, 274 - kSquare, 231);
    b.groups[static_cast<size_t>(g)] = 1;
  }
  return fx::BuildSf2(b);
}

// 232 frames; the highlights 0-23, the menu pictures 90-105, the backdrops
// 118-121 and the popup boxes 228-231 are solid squares, the rest empty.
inline fx::Bytes WindowBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = kSquare;
  for (int32_t k = 0; k < 232; ++k) {
    const bool drawn = k < 24 || (k >= 90 && k <= 105) || (k >= 118 && k <= 121) || k >= 228;
    if (drawn) {
      const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(WindowColour(k)))});
      b.AddSpriteFrame(sprite);
    } else {
      b.AddFrame(fx::Sf2Frame{});
    }
  }
  b.groups[0] = 232;
  return fx::BuildSf2(b);
}

struct Queued {
  int32_t event, kind, actor, partner;
  bool operator==(const Queued&) const = default;
};
// A screen journal with each run of one screen kept once.
inline std::vector<const clProcess*> Collapsed(const std::vector<const clProcess*>& journal) {
  std::vector<const clProcess*> out;
  for (const clProcess* p : journal)
    if (out.empty() || out.back() != p) out.push_back(p);
  return out;
}

inline std::vector<Queued> Queue() {
  std::vector<Queued> q;
  Queued e{};
  for (int32_t n = 0; gSceEve.GetQueued(n, e.event, e.kind, e.actor, e.partner); ++n) q.push_back(e);
  return q;
}

// A requester that keeps every request it receives.
class RecordingRequester : public clProcess {
 public:
  int32_t OnTargetChosen(const RangeData& range) override {
    received.push_back(TargetRequest::From(range));
    return 0;
  }
  std::vector<TargetRequest> received;
};

// The command world itself, for tests that set it up within a larger one.
class CommandSetup {
 public:
  void Init() {
    ASSERT_TRUE(w.started);
    tables = fx::BattleTables();
    bt::LoadTables(tables);
    gNameData.LoadNames(fx::NameText({"甲", "乙", "丙", "丁", "戊", "己"}));
    std::vector<fx::Bytes> flags;
    for (const char* n : {"男女旗標", "箱0", "箱1", "箱2", "箱3"}) flags.push_back(fx::FlagRecord({.name = n, .keep = 1}));
    ASSERT_TRUE(gFlagMap.LoadFrom(fx::TableFile(flags)));
    w.Put("Data", "Cusor.sf2", fx::SolidGroupBank({0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046}));
    w.Put("Data", "RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00}));
    ASSERT_TRUE(gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr()));
    gCursor.Reset(1);
    ASSERT_TRUE(gIntFace.Attach(std::make_shared<const Bytes>(InterfaceBank()), false));
    ASSERT_TRUE(gComAni.Attach(std::make_shared<const Bytes>(WindowBank()), false));
    SetFrameSoundPlayer(&RecordSound);
    Sounds().clear();
    InstallCommandEntries();
    SceneDescriptions();
  }
  void Finish() { SetFrameSoundPlayer(nullptr); }

  // Places the drawing (see fx::PlaceBattleWorld), gives every unit condition
  // code 12 with event = its index + 1, reads the events, makes the scene
  // current and runs its two settle frames.
  void Place(const std::vector<std::string>& rows, const std::vector<fx::BattleUnit>& units) {
    world = fx::PlaceBattleWorld(rows, units);
    std::string script;
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      clIcon* icon = gScene.GetIcon(i);
      UnitRecord rec;
      icon->CopyToRecord(rec);
      rec.eventKind = 12;
      rec.eventNum = static_cast<int16_t>(i + 1);
      rec.scrollX = gScene.GetViewXPtr();
      rec.scrollY = gScene.GetViewYPtr();
      icon->Init(nullptr, rec);
      script += "event " + std::to_string(i + 1) + "\nend\n";
    }
    w.Put("Scene", "Eve01.dat", fx::AssembleEvents(script));
    fx::MapSet m;
    mapFile = m.Dat();
    gSceEve.ReadEve(1, mapFile);
    // The pointer rests in the middle of the view, away from the scrolling edges.
    w.h.MouseMove(320, 240);
    gEngine.SetProcess(&gScene);
    w.h.RunFrames(2);
    ClearLog();
  }
  // A chest of the kind on tile (tx, ty) named by flag "箱<n>".
  clChest* AddChest(int32_t tx, int32_t ty, uint8_t kind, int32_t money, int16_t item, int32_t n) {
    ChestRecord rec;
    rec.kind = kind;
    rec.money = money;
    rec.item = item;
    const std::string flag = "箱" + std::to_string(n);
    std::copy(flag.begin(), flag.end(), rec.flag.begin());
    auto chest = std::make_unique<clChest>();
    EXPECT_TRUE(chest->Setup(tx, ty, gScene.GetViewXPtr(), gScene.GetViewYPtr(), rec));
    clChest* raw = chest.get();
    gScene.AddChest(std::move(chest));
    return raw;
  }
  // The cursor onto tile (tx, ty) at once.
  static void CursorTo(int32_t tx, int32_t ty) { gCursor.MoveTo(tx * 48, ty * 48); }
  // View pixel of the middle of tile (tx, ty).
  static int32_t ViewX(int32_t tx) { return tx * 48 + 24 - gScene.GetViewX(); }
  static int32_t ViewY(int32_t ty) { return ty * 48 + 24 - gScene.GetViewY(); }

  // The screen pixel in the middle of the cursor's tile (the cursor's form colour).
  static uint16_t CursorPixel() {
    return gScreen.GetPixel(gCursor.GetX() - gScene.GetViewX() + 48 + 24, gCursor.GetY() - gScene.GetViewY() + 48 + 24);
  }
  static uint16_t FormColour(int32_t form) { return static_cast<uint16_t>(0x0041 + form); }
  static clIcon* Icon(int32_t n) { return gScene.GetIcon(n); }
  static int32_t HP(int32_t n) { return Icon(n)->GetCharData()->GetData(attr::kHP); }
  static int32_t TileX(int32_t n) { return Icon(n)->GetX() / 48; }
  static int32_t TileY(int32_t n) { return Icon(n)->GetY() / 48; }
  static clProcess* Current() { return gEngine.GetProcess(); }

  // Attack scenes and counterattack scenes for base records 0-5: the
  // actor's figure ends the scene on its second frame; each target's figure
  // takes its hits.
  void SceneDescriptions() {
    fx::FrameIdSpec actor;
    actor.frames = 2;
    actor.size = 16;
    actor.delays = {2, 3};
    actor.codes = {ct::Codes({22, 8, 5, 7}), ct::Codes({1})};
    fx::FrameIdSpec target;
    target.frames = 1;
    target.size = 16;
    w.Put("ComBack", "Back000.sf2", fx::BuildSolidBank(64, 48, 0x0210));
    // The transitions the scenes open with (one frame, painting nothing).
    fx::FbxFrame skip{4, 1, fx::FbxSkip(4)};
    for (const char* t : {"L1.fbx", "R1.fbx"}) w.Put("Data", t, fx::BuildTransition({skip}));
    fx::CaiSpec c;
    c.files = {{"P!!!", false}, {"T???", true}};
    c.backs = {"我方", "敵方"};
    c.pieces = {{0, 0, 1}};
    c.layers = {fx::CaiLayer{"開始", 0, 500, "停留", 0, 0, 400, 200},
                fx::CaiLayer{"開始", 1, 400, "停留", 0, 0, 100, 200}};
    for (int32_t k = 0; k < 6; ++k) {
      char name[24];
      std::snprintf(name, sizeof name, "P%03d.sf2", k);
      w.Put("ComAni", name, fx::BuildFrameIdBank(actor));
      std::snprintf(name, sizeof name, "T%03d.sf2", k);
      w.Put("ComAni", name, fx::BuildFrameIdBank(target));
      std::snprintf(name, sizeof name, "Att%03d.CAI", k);
      w.Put("ComTxt", name, fx::BuildCai(c));
      std::snprintf(name, sizeof name, "fgb%03d.CAI", k);
      w.Put("ComTxt", name, fx::BuildCai(c));
    }
  }

  ct::CombatWorld w;
  fx::TableFiles tables;
  fx::BattleWorld world;
  fx::Bytes mapFile;
};

class CommandWorld : public ::testing::Test, public CommandSetup {
 protected:
  void SetUp() override { Init(); }
  void TearDown() override { Finish(); }
};

}  // namespace cmt
