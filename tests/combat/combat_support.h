// Shared set-up of the combat-scene tests: a started headless engine on a
// 10 x 10 map, data archives written on demand, units and description files.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "combat/combat.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "fixtures/archive_builder.h"
#include "fixtures/cai_writer.h"
#include "fixtures/combat_banks.h"
#include "fixtures/combat_playback.h"
#include "engine/settings.h"
#include "harness.h"

namespace ct {

class CombatWorld {
 public:
  CombatWorld() {
    started = h.Start();
    gScene.SetMapForTests(10, 10);
    ClearLog();
  }
  // Adds or replaces a member of "<folder>.dat" and writes the archive.
  void Put(const std::string& folder, const std::string& name, fx::Bytes data) {
    folders_[folder][fx::Upper(name)] = std::move(data);
    std::vector<fx::ArchiveMember> members;
    for (auto& [n, d] : folders_[folder]) members.push_back({n, d});
    fx::WriteFile(h.DataDir() + "/" + folder + ".dat", fx::BuildArchive(members));
  }
  void Drop(const std::string& folder, const std::string& name) {
    folders_[folder].erase(fx::Upper(name));
    std::vector<fx::ArchiveMember> members;
    for (auto& [n, d] : folders_[folder]) members.push_back({n, d});
    fx::WriteFile(h.DataDir() + "/" + folder + ".dat", fx::BuildArchive(members));
  }
  // A present unit on tile (tx, ty) of the camp, with its picture (base id).
  clIcon* Unit(int32_t tx, int32_t ty, int32_t camp, int32_t picture, int32_t hp, int32_t mp = 0) {
    auto icon = std::make_unique<clIcon>();
    icon->SetPos(tx * 48, ty * 48);
    clCharData* c = icon->GetCharData();
    c->SetData(attr::kCamp, camp);
    c->SetData(attr::kPresent, 1);
    c->SetData(attr::kBaseId, picture);
    c->SetData(attr::kBaseMaxHP, 999);
    c->SetData(attr::kBaseMaxMP, 999);
    c->SetData(attr::kHP, hp);
    c->SetData(attr::kMP, mp);
    clIcon* raw = icon.get();
    gScene.AddIcon(std::move(icon));
    return raw;
  }
  std::string Log0() const { return GetLogLine(0); }

  qt::Harness h;
  bool started = false;

 private:
  std::map<std::string, std::map<std::string, fx::Bytes>> folders_;
};

// A bank of n frames (delay 1, no codes) for the tests that only load.
inline fx::Bytes PlainBank(int32_t frames = 1) {
  fx::FrameIdSpec s;
  s.frames = frames;
  return fx::BuildFrameIdBank(s);
}

// Frame codes: a frame's twelve values from a short list.
inline std::array<int32_t, 12> Codes(std::initializer_list<int32_t> values) {
  std::array<int32_t, 12> a{};
  size_t i = 0;
  for (int32_t v : values) a[i++] = v;
  return a;
}

// A record of the actor against the target units, one landed hit of no
// change each.
inline CombatRecord Record(int32_t actor, const std::vector<int32_t>& units) {
  fx::PlaybackSpec spec;
  spec.actor = actor;
  for (int32_t u : units) {
    fx::PlaybackTarget t;
    t.unit = u;
    spec.targets.push_back(t);
  }
  return fx::BuildPlaybackRecord(spec);
}

}  // namespace ct

namespace ct {

// Packs a stream of command values into frames: frame 0 takes values 0-11,
// each later frame values 1-11 (its value 0 is the filler, never read).
inline std::vector<std::array<int32_t, 12>> PackStream(const std::vector<int32_t>& stream, int32_t filler = 0) {
  std::vector<std::array<int32_t, 12>> frames;
  size_t i = 0;
  while (i < stream.size() || frames.empty()) {
    std::array<int32_t, 12> f{};
    size_t k = 0;
    if (!frames.empty()) f[k++] = filler;
    for (; k < 12 && i < stream.size(); ++k) f[k] = stream[i++];
    frames.push_back(f);
  }
  return frames;
}

// A scene of frame-ID layers: layer k shows file k ("L<k>", one copy, or
// one per target when plural). Loaded straight into gCombat.
struct SceneLayer {
  fx::FrameIdSpec bank;
  std::string start = "開始";
  std::string end = "停留";
  bool plural = false;
  int32_t depth = 100;
  int32_t px = 0, py = 0;
};

class SceneWorld : public CombatWorld {
 public:
  // Units 0 (actor, picture 1) and 1 (target, picture 2) by default.
  SceneWorld() {
    Unit(1, 1, 1, 1, 50);
    Unit(2, 1, 3, 2, 50);
    gCombat.GetRecord() = Record(0, {1});
    gCombat.GetRecord().returnScreen = &back;
    Put("ComBack", "B0.sf2", fx::BuildSolidBank(64, 48, 0x0210));
    Put("ComAni", "Tone.wav", fx::Bytes{});
  }
  bool Load(const std::vector<SceneLayer>& layers, const std::vector<fx::CaiMacro>& macros = {fx::CaiMacro{}}) {
    fx::CaiSpec s;
    s.files.clear();
    s.layers.clear();
    s.backs = {"B0"};
    s.sounds = {"Tone"};
    s.macros = macros;
    for (size_t k = 0; k < layers.size(); ++k) {
      const SceneLayer& l = layers[k];
      const std::string name = std::string("L").append(std::to_string(k));
      s.files.push_back({name + "?", l.plural});
      const CombatRecord& r = gCombat.GetRecord();
      const int32_t copies = l.plural ? r.targetCount : 1;
      for (int32_t t = 0; t < copies; ++t) {
        fx::FrameIdSpec b = l.bank;
        Put("ComAni", name + std::to_string(gScene.GetIconNum(r.results[static_cast<size_t>(t)].target)) + ".sf2",
            fx::BuildFrameIdBank(b));
      }
      fx::CaiLayer cl;
      cl.start = l.start;
      cl.file = static_cast<int32_t>(k);
      cl.depth = l.depth;
      cl.end = l.end;
      cl.px = l.px;
      cl.py = l.py;
      s.layers.push_back(cl);
    }
    Put("ComTxt", "Test.CAI", fx::BuildCai(s));
    return gCombat.LoadCAI("Test");
  }
  // Loads and makes the scene current, as the end of Start does.
  bool Play(const std::vector<SceneLayer>& layers, const std::vector<fx::CaiMacro>& macros = {fx::CaiMacro{}}) {
    if (!Load(layers, macros)) return false;
    gCombat.SetParam(4, gCombat.GetRecord().targetCount);
    gCombat.SetParam(5, gCombat.GetRecord().results[0].hits);
    gCombat.SetupHit(0, 0);
    gEngine.SetProcess(&gCombat);
    return true;
  }
  // A layer whose frames carry the stream (delay 1 each, one spare frame).
  static SceneLayer Stream(const std::vector<int32_t>& stream) {
    SceneLayer l;
    l.bank.codes = PackStream(stream);
    l.bank.frames = static_cast<int32_t>(l.bank.codes.size()) + 1;
    return l;
  }
  int32_t HP(int32_t unit) const { return gScene.GetIcon(unit)->GetCharData()->GetData(attr::kHP); }

  qt::RecordingProcess back{"back", nullptr};
};

// Records every launched command: "code(p0,p1,...)".
struct LaunchLog {
  std::vector<std::string> launched;
  LaunchLog() { gCombat.SetLaunchObserver(&Note, this); }
  ~LaunchLog() { gCombat.SetLaunchObserver(nullptr, nullptr); }
  static void Note(void* self, int32_t, int32_t code, const int32_t* p, int32_t n) {
    std::string s = std::to_string(code) + "(";
    for (int32_t i = 0; i < n; ++i) {
      if (i != 0) s += ',';
      s += std::to_string(p[i]);
    }
    static_cast<LaunchLog*>(self)->launched.push_back(s + ")");
  }
  std::string Take() {
    std::string all;
    for (const std::string& s : launched) all += (all.empty() ? "" : " ") + s;
    launched.clear();
    return all;
  }
};

}  // namespace ct

namespace ct {

inline fx::PlaybackTarget Target(int32_t unit, std::vector<int32_t> hps) {
  fx::PlaybackTarget t;
  t.unit = unit;
  t.hits.clear();
  for (int32_t hp : hps) {
    fx::PlaybackHit h;
    h.hp = hp;
    t.hits.push_back(h);
  }
  return t;
}

class Roads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.started);
    w.Unit(3, 1, 3, 3, 50);  // unit 2: a second target, picture 3
  }
  void Use(fx::PlaybackSpec spec) {
    spec.actor = 0;
    gCombat.GetRecord() = fx::BuildPlaybackRecord(spec);
    gCombat.GetRecord().returnScreen = &w.back;
  }
  // Runs frames until the return screen is current (at most 100).
  int RunToEnd() {
    for (int i = 1; i <= 100; ++i) {
      w.h.RunFrames(1);
      if (gEngine.GetProcess() == &w.back) return i;
    }
    return -1;
  }
  SceneWorld w;
};

class StartRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.started);
    gEngine.SetProcess(&caller);
    w.Put("ComAni", "F001.sf2", ct::PlainBank(2));
    w.Put("ComBack", "Back004.sf2", fx::BuildSolidBank(64, 48, 1));
    w.Put("ComBack", "Back009.sf2", fx::BuildSolidBank(64, 48, 2));
    gScene.SetLayerDataForTests(1, 1, 1, 4);  // under the actor
    gScene.SetLayerDataForTests(1, 2, 1, 9);  // under the target
    fx::CaiSpec c;
    c.files = {{"F!!!", false}};
    c.backs = {"我方", "敵方"};
    c.pieces = {{0, 0, 1}};
    w.Put("ComTxt", "Att001.CAI", fx::BuildCai(c));
  }
  CombatRecord Rec(uint8_t kind = 0) {
    fx::PlaybackSpec s;
    s.actor = 0;
    s.kind = kind;
    s.scene = "Att001";
    s.targets = {Target(1, {6})};
    s.returnScreen = &w.back;
    return fx::BuildPlaybackRecord(s);
  }
  SceneWorld w;
  qt::RecordingProcess caller{"caller", nullptr};
};

class Counter : public StartRecord {
 protected:
  void SetUp() override {
    StartRecord::SetUp();
    // The attack ends at once with its hit; the counter scene does the same.
    fx::FrameIdSpec b;
    b.frames = 2;
    b.codes = {ct::Codes({1})};
    w.Put("ComAni", "F001.sf2", fx::BuildFrameIdBank(b));
    w.Put("ComAni", "F002.sf2", fx::BuildFrameIdBank(b));
    w.Put("ComAni", "G002.sf2", fx::BuildFrameIdBank(b));
    fx::CaiSpec c;
    c.files = {{"G!!!", false}};
    c.backs = {"我方"};
    w.Put("ComTxt", "fgb002.CAI", fx::BuildCai(c));
  }
  CombatRecord CounterRec(int32_t hit) {
    fx::PlaybackSpec s;
    s.actor = 0;
    s.scene = "Att001";
    s.counterScene = "fgb002";
    s.targets = {Target(1, {hit})};
    s.counter = true;
    s.counterResult = Target(0, {9});
    s.returnScreen = &w.back;
    return fx::BuildPlaybackRecord(s);
  }
  int RunToEnd() {
    for (int i = 1; i <= 100; ++i) {
      w.h.RunFrames(1);
      if (gEngine.GetProcess() == &w.back) return i;
    }
    return -1;
  }
};

}  // namespace ct
