// The character record's computed attributes and the story-flag lookup.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/chardata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/itemdata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "fixtures/table_builders.h"

namespace {

// Tables of three equipment pieces with effect codes and six properties with flags.
void LoadTables() {
  std::vector<fx::Bytes> items = {
      fx::ItemRecord({.name = "劍", .equipKind = 1, .attack = 20, .hit = 5, .equipEffect = {9, 12, 0}, .critical = 5}),
      fx::ItemRecord({.name = "甲", .equipKind = 2, .maxHP = 10, .defence = 25, .equipEffect = {11, 18, 0}}),
      fx::ItemRecord({.name = "戒", .equipKind = 3, .magic = 10, .move = 1, .equipEffect = {8, 19, 22}}),
  };
  ItemData.LoadFrom(fx::TableFile(items));
  std::vector<fx::Bytes> props;
  // Cast gives its characters states 0 to 5, one number for each of these six records, so the two
  // counts have to change together.
  for (int i = 0; i < 6; ++i)
    props.push_back(fx::PropertyRecord({.name = std::string("p").append(std::to_string(i)), .attack = 105, .defence = 110,
                                        .hitEvasion = 8, .flags = {static_cast<int8_t>(i), 12, -1}}));
  gProperty.LoadFrom(fx::TableFile(props));
  gClassData.LoadFrom(fx::TableFile({fx::ClassRecord({.name = "職", .critical = 5})}));
  SkillData.LoadFrom(fx::TableFile({fx::SkillRecord({.name = "技"})}));
}

// Builds n characters whose values depend on the index alone, so runs are repeatable. The i % 7
// and i % 3 terms together repeat after 21 characters.
std::vector<clCharData> Cast(int n) {
  std::vector<clCharData> cast(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    clCharData& c = cast[static_cast<size_t>(i)];
    // Attributes 12 to 20 rise with their own number: character 0 gets 32 to 40, character 6 gets
    // 38 to 46.
    for (int a = 12; a <= 20; ++a) c.SetData(a, 20 + i % 7 + a);
    c.SetData(39, 0);
    c.SetData(40, 1);
    c.SetData(41, 2);
    c.SetData(21, i % 3 - 1);
    c.GetStates() = {0, 1, 2, 3, 4, 5};
  }
  return cast;
}

void BM_AllAttributesOf128Characters(benchmark::State& state) {
  LoadTables();
  std::vector<clCharData> cast = Cast(128);
  for (auto _ : state) {
    int64_t sum = 0;
    for (const clCharData& c : cast)
      for (int a = 0; a < 82; ++a) sum += c.GetData(a);
    // Keeps the sum observable, so the compiler cannot drop the reads that feed it.
    benchmark::DoNotOptimize(sum);
  }
  // Counts one item per attribute read, 10496 per iteration, so the reported rate is reads per
  // second.
  state.SetItemsProcessed(state.iterations() * 128 * 82);
}
BENCHMARK(BM_AllAttributesOf128Characters)->Unit(benchmark::kMillisecond);

// The computer turn reads powers, rates and movement over and over.
void BM_PowerReads100k(benchmark::State& state) {
  LoadTables();
  std::vector<clCharData> cast = Cast(16);
  for (auto _ : state) {
    int64_t sum = 0;
    // Because 8 divides 16, each character is read for one fixed attribute: characters 0 and 8 for
    // 48, characters 7 and 15 for 55.
    for (int i = 0; i < 100000; ++i) sum += cast[static_cast<size_t>(i % 16)].GetData(48 + i % 8);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PowerReads100k)->Unit(benchmark::kMillisecond);

void BM_FlagLookupOver600(benchmark::State& state) {
  std::vector<fx::Bytes> recs;
  std::vector<std::string> names;
  // The names are kept beside the records so that the timed loop builds no strings.
  for (int i = 0; i < 600; ++i) {
    names.push_back("旗標" + std::to_string(i));
    recs.push_back(fx::FlagRecord({names.back(), static_cast<uint8_t>(i % 2), 0}));
  }
  gFlagMap.LoadFrom(fx::TableFile(recs));
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gFlagMap.GetFlag(names[k]));
    // 97 shares no factor with 600, so the walk jumps about yet visits every name once before
    // repeating: 0, 97, up to 582, then 79.
    k = (k + 97) % names.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlagLookupOver600);

}  // namespace
