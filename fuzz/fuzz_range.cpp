// Fuzzes the range and path searches with arbitrary records and maps: no
// search may read or write outside the work maps, the frontiers or the
// record's arrays, whatever the sizes, counts and coordinates.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "battle/range.h"
#include "battle/scene.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  RangeData rd;
  // Mostly plausible sizes, sometimes anything.
  const bool wild = in.ConsumeIntegralInRange<int>(0, 7) == 0;
  rd.width = wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(0, 130);
  rd.height = wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(0, 130);
  rd.startX = wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-2, 130);
  rd.startY = wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-2, 130);
  rd.targetX = wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-2, 130);
  rd.targetY = wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-2, 130);
  rd.budget = wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-1, 81);
  rd.minimum = wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-3, 81);
  rd.halfWidth = wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-1, 130);
  rd.count = in.ConsumeIntegral<int32_t>();
  rd.pathLength = in.ConsumeIntegral<int32_t>();
  rd.mode = in.ConsumeIntegralInRange<uint8_t>(0, 2);
  rd.facing = in.ConsumeIntegralInRange<uint8_t>(0, 5);
  rd.lineFlag = in.ConsumeIntegral<uint8_t>();
  rd.zoneOfControl = in.ConsumeIntegralInRange<uint8_t>(0, 2);
  const int pick = in.ConsumeIntegralInRange<int>(0, 2);  // which of the longer searches runs
  rd.blockerCount = in.ConsumeIntegral<int8_t>();
  rd.excludedCount = in.ConsumeIntegral<int8_t>();
  for (auto& c : rd.entryCost) c = in.ConsumeIntegral<uint8_t>();
  for (int i = 0; i < 128; ++i) {
    rd.blockerX[i] = in.ConsumeIntegral<int8_t>();
    rd.blockerY[i] = in.ConsumeIntegral<int8_t>();
    rd.excludedX[i] = in.ConsumeIntegral<int8_t>();
    rd.excludedY[i] = in.ConsumeIntegral<int8_t>();
    if (in.remaining_bytes() == 0) break;
  }
  for (int i = 0; i < 64; ++i) {
    rd.resultX[i] = in.ConsumeIntegral<uint8_t>();
    rd.resultY[i] = in.ConsumeIntegral<uint8_t>();
  }

  // The scene's map may differ from the record's idea of it.
  const int32_t columns = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 120)
                                           : (rd.width >= 0 && rd.width <= 120 ? rd.width : 0);
  const int32_t rows = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 120)
                                        : (rd.height >= 0 && rd.height <= 120 ? rd.height : 0);
  gScene.SetMapForTests(columns, rows);
  const std::vector<uint8_t> terrain = in.ConsumeRemainingBytes<uint8_t>();
  if (!terrain.empty()) {
    size_t k = 0;
    for (int32_t y = 0; y < rows; ++y) {
      for (int32_t x = 0; x < columns; ++x) {
        // Mostly the 16 valid types; 255 stays as a bad type (logged on every try).
        const uint8_t t = terrain[k++ % terrain.size()];
        gScene.SetLayerDataForTests(0, x, y, t == 255 ? t : t % 16);
      }
    }
  }

  RangeData a = rd;
  (void)InRange(&a);
  (void)FindPath(a);
  (void)FindRange(a);
  (void)InRange(&a);
  (void)FindPath(a);
  RangeData b = rd;
  (void)FindLineArea(b);
  RangeData c = rd;
  if (pick == 1) (void)FindApproach(c);
  if (pick == 2) FindNearest(c);
  const Bytes image = RangeDataToImage(c);
  RangeData e;
  (void)RangeDataFromImage(image, e);
  ClearLog();
  return 0;
}
