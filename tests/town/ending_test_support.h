// Shared set-up of the ending's tests: the town test data with the flags
// "皇帝" and "男女旗標" (both clear at start), "Fin.sf2" from the ending
// builder, "Fin.txt" of the tokens "L00"-"L62" (token k names line k), and
// recording media back ends.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fixtures/ending_builders.h"
#include "media_fakes.h"
#include "town/ending.h"
#include "town_test_support.h"

namespace et {

class EndingTest : public tt::TownTest {
 protected:
  void ChangeTables(fx::TableFiles& t) override {
    t.Set("BitMap.dat", fx::TableFile({fx::FlagRecord({"開始", 1, 1}), fx::FlagRecord({"雲霧", 0, 1}),
                                       fx::FlagRecord({"戰鬥中", 0, 0}), fx::FlagRecord({"皇帝", 0, 1}),
                                       fx::FlagRecord({"男女旗標", 0, 1})}));
  }
  std::vector<qt::ExtraMember> ExtraData() override {
    std::vector<qt::ExtraMember> extra;
    if (withPicture_) extra.push_back({"Data", "Fin.sf2", fx::BuildEndingPicture()});
    if (withText_) extra.push_back({"Data", "Fin.txt", fx::BuildEndingText(tokens_, separator_, tail_)});
    return extra;
  }
  void BeforeStart() override {
    media_.reset();
    media_ = std::make_unique<fake::FakeMedia>();
  }
  void TearDown() override {
    h_.reset();
    media_.reset();
  }

  // Town n runs the ending, then shows message 0 (the next line).
  void WriteEndingTown(int n) { WriteTown(n, "scene 0\n ending\n say 0\n"); }
  // Loads town n, whose first line starts the ending; true once the ending is current.
  bool OpenIn(int n) {
    WriteEndingTown(n);
    gCity.LoadCity(n);
    return RunUntil([] { return gEngine.GetProcess() == &gEnding; }, 10);
  }
  // Steps the timeline (no frames) until its counter reaches c; false when
  // the ending handed back first.
  bool StepTo(int c) {
    for (int n = 0; n < 7000 && gEnding.GetCounter() < c; ++n) {
      if (gEngine.GetProcess() != &gEnding) return false;
      gEnding.Update();
    }
    return gEnding.GetCounter() == c && gEngine.GetProcess() == &gEnding;
  }
  // Runs the event at counter c.
  bool RunStepAt(int c) {
    if (!StepTo(c)) return false;
    gEnding.Update();
    return true;
  }
  std::vector<std::string> CurrentTexts() const { return {gEnding.GetText(1), gEnding.GetText(2), gEnding.GetText(3)}; }
  std::vector<int> CurrentFigures() const {
    std::vector<int> f;
    for (int n = 1; n <= clEnding::kFigures; ++n) f.push_back(gEnding.GetFigure(n));
    return f;
  }

  bool withPicture_ = true, withText_ = true;
  std::vector<std::string> tokens_ = fx::EndingLineTokens(63);
  std::string separator_ = "\r\n", tail_ = "\r\n";
  std::unique_ptr<fake::FakeMedia> media_;
};

}  // namespace et
