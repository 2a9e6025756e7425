// The headless back end the tests stand on, and the PNG writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "png_writer.h"

namespace {

using plat::Event;
using plat::EventType;

// No DispatchPending call appears here, so the Destroy event must reach the handler from inside
// DestroyWindow itself. The second call finds the window already gone and neither runs the handler
// nor raises destroyCount.
TEST(HeadlessWindow, DestroyRunsTheHandlerAtOnceAndOnlyOnce) {
  plat::HeadlessWindow w;
  std::vector<EventType> seen;
  w.SetHandler([&](const Event& e) { seen.push_back(e.type); });
  ASSERT_TRUE(w.Create());
  w.DestroyWindow();
  EXPECT_EQ(seen, (std::vector<EventType>{EventType::Destroy}));
  w.DestroyWindow();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(w.destroyCount, 1);
}

TEST(HeadlessWindow, DispatchStopsAtTheQuitMessageAndEmptyGetEndsTheLoop) {
  plat::HeadlessWindow w;
  std::vector<EventType> seen;
  w.SetHandler([&](const Event& e) { seen.push_back(e.type); });
  Event key{EventType::KeyDown};
  key.key = 65;
  // The queue ends up as KeyDown, Frame, quit, Frame. DispatchPending returns 2 because the quit
  // message is taken off the queue without being counted or handed to the handler.
  w.Script({key, Event{EventType::Frame}});
  w.PostQuit(3);
  w.Push(Event{EventType::Frame});
  EXPECT_EQ(w.DispatchPending(), 2);
  EXPECT_EQ(w.quitCode, 3);
  EXPECT_EQ(seen, (std::vector<EventType>{EventType::KeyDown, EventType::Frame}));
  EXPECT_EQ(w.Pending(), 1u);  // what came after the quit message stays
  EXPECT_EQ(w.Get().type, EventType::Frame);
  // The queue is empty by now. Get answers with a Quit event whose key is -1, so a loop that runs
  // until Quit ends instead of waiting for input.
  const Event end = w.Get();
  EXPECT_EQ(end.type, EventType::Quit);
  EXPECT_EQ(end.key, -1);
}

TEST(HeadlessWindow, CreationCanFail) {
  plat::HeadlessWindow w;
  w.failCreate = true;
  EXPECT_FALSE(w.Create());
  EXPECT_FALSE(w.IsCreated());
}

TEST(ManualTimer, FiresOnlyWhileRunning) {
  plat::ManualTimer t;
  int ticks = 0;
  const uint32_t id = t.Start(10, [&] { ++ticks; });
  // The argument is a number of ticks, not a time: Fire(3) gives three callbacks although the
  // period is 10.
  t.Fire(3);
  EXPECT_EQ(ticks, 3);
  t.Kill(id + 1);  // another timer's id changes nothing
  t.Fire(1);
  EXPECT_EQ(ticks, 4);
  t.Kill(id);
  t.Fire(5);
  EXPECT_EQ(ticks, 4);
}

TEST(MemoryDisplay, PresentCopiesTheBackBufferAndKeepsThePictures) {
  plat::MemoryDisplay d;
  d.keepPictures = 2;
  d.pitchBytes = 6;  // shorter than a row of 4 pixels
  // The steps run from left to right and stop at the first failure. A row needs 4 pixels of 2
  // bytes, so the pitch of 6 set above has become 8 by the end.
  ASSERT_TRUE(d.CreateDevice() && d.SetExclusive() && d.SetMode(4, 2, 16) && d.CreatePrimary() && d.GetBackBuffer());
  EXPECT_EQ(d.pitchBytes, 8);  // grown to a whole row
  uint16_t* px = nullptr;
  int32_t pitch = 0;
  for (uint16_t colour : {1, 2, 3}) {
    ASSERT_TRUE(d.Lock(false, px, pitch));
    // The pitch is in bytes while px steps in 16-bit pixels, hence the halving: 8 / 2 + 3 = 7, the
    // last pixel of the second row.
    px[pitch / 2 + 3] = colour;
    d.Unlock(false);
    d.Present();
  }
  EXPECT_EQ(d.presentCount, 3);
  // Three pictures were presented but only two are kept. The oldest goes first, which leaves
  // colours 2 and 3.
  ASSERT_EQ(d.presented.size(), 2u);
  EXPECT_EQ(d.presented[0].At(3, 1), 2);
  EXPECT_EQ(d.presented[1].At(3, 1), 3);
  EXPECT_EQ(d.primary[4 + 3], 3);
  EXPECT_FALSE(d.presented[1].fromPrimaryOnly);
}

TEST(MemoryDisplay, LockFailuresAreCountedDown) {
  plat::MemoryDisplay d;
  ASSERT_TRUE(d.SetMode(4, 2, 16) && d.CreatePrimary() && d.GetBackBuffer());
  // Set after the setup, so the two failures fall on the Lock calls below. Failed attempts count
  // too, which makes lockAttempts 3.
  d.lockFailures = 2;
  uint16_t* px = nullptr;
  int32_t pitch = 0;
  EXPECT_FALSE(d.Lock(true, px, pitch));
  EXPECT_FALSE(d.Lock(true, px, pitch));
  EXPECT_TRUE(d.Lock(true, px, pitch));
  EXPECT_EQ(d.lockAttempts, 3);
}

TEST(PngWriter, StoredScanlinesAndChunkCrcs) {
  // Two pixels: RGB555 red and RGB565 blue expand to full 8-bit channels.
  const uint16_t red555[2] = {0x7C00, 0x0421};
  const std::vector<uint8_t> a = qt::EncodePng16(red555, 2, 1, 2, false);
  const std::vector<uint8_t> sig = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(a.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 8), sig);
  // The scanline as stored: filter 0, then FF 00 00 and 08 08 08.
  const std::vector<uint8_t> line = {0, 0xFF, 0, 0, 0x08, 0x08, 0x08};
  // Searching for raw pixel bytes works only because the deflate blocks are stored, not
  // compressed. 0x7C00 has red 31, which widens to 255; 0x0421 has 1 in each channel, which widens
  // to 8.
  EXPECT_NE(std::search(a.begin(), a.end(), line.begin(), line.end()), a.end());
  // The file ends with the empty IEND chunk and its well-known CRC.
  const std::vector<uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(std::vector<uint8_t>(a.end() - 12, a.end()), iend);

  const uint16_t blue565[1] = {0x001F};
  const std::vector<uint8_t> b = qt::EncodePng16(blue565, 1, 1, 1, true);
  const std::vector<uint8_t> blue = {0, 0, 0, 0xFF};
  EXPECT_NE(std::search(b.begin(), b.end(), blue.begin(), blue.end()), b.end());
}

}  // namespace
