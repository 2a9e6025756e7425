// Shared set-up of the town tests: the real engine headless with the
// minimal tables (flags "開始" set, "雲霧" and "戰鬥中" clear; items 0 a
// sword, 1 a herb; base records 0 a hero who carries items, 1 one who does
// not), the identity font, and town 1 assembled from readable lines with its
// message texts.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "fixtures/archive_builder.h"
#include "fixtures/font_builder.h"
#include "fixtures/message_builder.h"
#include "fixtures/table_builders.h"
#include "fixtures/town_assembler.h"
#include "harness.h"
#include "town/city.h"
#include "town/entry_points.h"

namespace tt {

class TownTest : public ::testing::Test {
 protected:
  // Extra members for the data set (banks, pictures); tables may be changed
  // before SetUp runs.
  virtual std::vector<qt::ExtraMember> ExtraData() { return {}; }
  virtual void ChangeTables(fx::TableFiles&) {}
  // The identity font, for tests that read drawn text.
  virtual bool WantFont() { return false; }
  // Runs after the harness is made and before the engine starts (media fakes).
  virtual void BeforeStart() {}

  void SetUp() override {
    qt::HarnessOptions options;
    options.writeData = false;
    h_ = std::make_unique<qt::Harness>(options);
    BeforeStart();
    std::vector<qt::ExtraMember> extra;
    if (WantFont()) {
      fx::FontBuilder font;
      font.SetIdentityAll();
      extra.push_back({"Data", "Word.fnt", font.Take()});
    }
    fx::TableFiles tables = fx::MinimalTables();
    ChangeTables(tables);
    for (fx::NamedFile& f : tables.files) extra.push_back({"Data", f.name, f.data});
    for (qt::ExtraMember& m : ExtraData()) extra.push_back(std::move(m));
    qt::DataSetOptions data;
    for (const qt::ExtraMember& m : extra)
      if (m.folder == "Data") data.omit.push_back(m.name);
    qt::WriteStartupData(h_->DataDir(), data, extra);
    ASSERT_TRUE(h_->Start());
    // The interpreter's tests stop a frame's run with "save", whose screen
    // stays out here (the saved-game tests put it back).
    gTownEntries.openSave = nullptr;
    ClearLog();
  }
  void TearDown() override { h_.reset(); }
  // A fresh engine and data set (for tables of cases).
  void Restart() {
    h_.reset();
    SetUp();
  }

  // Writes "City.dat" with town n's script and texts (and any further members).
  void WriteTown(int n, const std::string& script, const std::vector<std::string>& texts = {"好"},
                 std::vector<fx::ArchiveMember> more = {}) {
    char dat[16], txt[16];
    std::snprintf(dat, sizeof dat, "CITY%02d.DAT", n);
    std::snprintf(txt, sizeof txt, "CITY%02d.TXT", n);
    more.push_back({dat, fx::AssembleTown(script)});
    more.push_back({txt, fx::BuildMessageText(texts)});
    fx::WriteFile(h_->DataDir() + "/City.dat", fx::BuildArchive(more));
  }
  // Town 1 from the script, loaded.
  void Load(const std::string& script, const std::vector<std::string>& texts = {"好"}) {
    WriteTown(1, script, texts);
    gCity.LoadCity(1);
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (int i = kLogLines - 1; i >= 0; --i)
      if (!GetLogLine(i).empty()) lines.push_back(GetLogLine(i));
    return lines;  // oldest first
  }
  void Press(int32_t vk) {
    h_->KeyDown(vk);
    h_->KeyUp(vk);
  }
  // Runs frames until cond holds (at most cap); false when it never did.
  template <typename Cond>
  bool RunUntil(Cond cond, int cap = 500) {
    for (int f = 0; f < cap; ++f) {
      if (cond()) return true;
      h_->RunFrames(1);
    }
    return cond();
  }

  std::unique_ptr<qt::Harness> h_;
};

}  // namespace tt
