// Fuzzes every table loader over arbitrary bytes, then reads the loaded
// tables through their accessors and builds a character from them.
#include <cstddef>
#include <cstdint>

#include "data/basedata.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/itemdata.h"
#include "data/mapeffdata.h"
#include "data/musicdata.h"
#include "data/namedata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/log.h"

// Reads the same bytes as ten table formats in turn, then queries the results, so each loader
// meets input shaped for the others. Load results are ignored: the accessors run whether or not a
// table was accepted. The tables are globals and are not reset here between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteSpan in(data, size);
  ItemData.LoadFrom(in);
  SkillData.LoadFrom(in);
  gBaseData.LoadFrom(in);
  gClassData.LoadFrom(in);
  gMapEffData.LoadFrom(in);
  gProperty.LoadFrom(in);
  gMusicData.LoadFrom(in);
  gFlagMap.LoadFrom(in);
  gNameData.LoadNames(in);
  gNameData.LoadSceneNames(in);

  // Starts at -1 so that a negative index reaches each accessor too.
  for (int32_t n = -1; n <= 2; ++n) {
    for (int32_t cmd = -1; cmd <= 38; ++cmd) ItemData.GetData(n, cmd, n);
    for (int32_t cmd = -1; cmd <= 20; ++cmd) SkillData.GetData(n, cmd, n);
    (void)ItemData.GetText1(n);
    (void)SkillData.GetNote(n);
    (void)gProperty.GetName(n);
    (void)gClassData.GetMoveCost(n);
    (void)gMapEffData.GetAttack(n);
    (void)gMusicData.GetEnemyMusic(n);
    (void)gNameData.GetName(n);
    (void)gNameData.GetSceneName(n);
    (void)gFlagMap.GetBit(n);
  }
  // The count check keeps InitChar to records the table holds; an empty table skips the loop.
  for (int32_t id = 0; id < 2 && id < gBaseData.GetCount(); ++id) {
    clCharData c;
    // The second argument stays within 1 to 99: size 197 gives 99, size 198 gives 1.
    gBaseData.InitChar(id, 1 + static_cast<int32_t>(size % 99), &c);
    for (int32_t a = 0; a < 82; ++a) (void)c.GetData(a);
    LevUpRecord r;
    gBaseData.GetLevUpData(id, r);
    gBaseData.GetSkill(id, c);
    c.SubHP(static_cast<int32_t>(size));
  }
  // The loaded character image as well.
  clCharData c;
  c.Load(in);
  // Runs even when Load refused the bytes.
  for (int32_t a = 0; a < 82; ++a) (void)c.GetData(a);
  (void)c.CanUseSkill(0, 1);
  c.SubMP(-1);
  ClearLog();
  return 0;
}
