// Treasure chests: set-up checks, opening through story flags, saving,
// drawing; and the scene's bank cache they take their pictures from.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/chest.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/archive_builder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "fixtures/unit_builders.h"
#include "harness.h"

namespace {

// Two different non-zero colours, so one pixel tells a closed chest, an open chest and the
// background cleared to 0 apart.
constexpr uint16_t kClosedColour = 0x0011, kOpenColour = 0x7C00;

// A chest bank: group 0 holds two frames of the closed picture, group 1 two
// of the open one; each frame is a 48 x 48 tile at the body offset (274, 231).
fx::Bytes ChestBank() {
  // Frames are laid down in group order: the two entries for `closed` become frames 0 and 1, the
  // two for `open` frames 2 and 3. The group counts only cut this list, so adding the frames in
  // another order would swap the pictures.
  fx::Sf2Bank b;
  const int32_t closed = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(kClosedColour))});
  const int32_t open = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(kOpenColour))});
  b.AddSpriteFrame(closed, 274, 231);
  b.AddSpriteFrame(closed, 274, 231);
  b.AddSpriteFrame(open, 274, 231);
  b.AddSpriteFrame(open, 274, 231);
  b.groups[0] = 2;
  b.groups[1] = 2;
  return fx::BuildSf2(b);
}

class ChestTest : public ::testing::Test {
 protected:
  // Lays out the small world the chest tests rely on: an icon folder holding only chest03.sf2,
  // which matches picture number 3 in the records, a flag table, the minimal item table and an
  // empty work image. The log is cleared last, so that a test sees only the lines it causes.
  void SetUp() override {
    qt::ResetAllForTests();
    dir_ = qt::MakeTempDir();
    std::filesystem::create_directories(dir_ + "/Icon");
    ASSERT_TRUE(fx::WriteFile(dir_ + "/Icon/chest03.sf2", ChestBank()));
    gBaseDir = dir_;

    fx::TableFiles t = fx::MinimalTables();
    // One flag starts set and two start clear. The last name is exactly 16 bytes long, so Setup
    // can refuse it for its length alone and Load can find it after cutting.
    t.Set("BitMap.dat", fx::TableFile({fx::FlagRecord({"開始", 1, 1}), fx::FlagRecord({"寶箱一", 0, 0}),
                                       fx::FlagRecord({"ABCDEFGHIJKLMNOP", 0, 0})}));
    ASSERT_TRUE(gFlagMap.LoadFrom(*t.Find("BitMap.dat")));
    ASSERT_TRUE(ItemData.LoadFrom(*t.Find("Item.dat")));
    // The item cases depend on this count: item 1 is the last valid number and item 2 the first
    // one outside the table.
    ASSERT_EQ(ItemData.GetCount(), 2);
    ASSERT_TRUE(gScreen.Create(736, 576, 2));
    gScreen.Clear(0);
    gEngine.ClearDraw();
    ClearLog();
  }
  void TearDown() override {
    qt::ResetAllForTests();
    qt::RemoveTree(dir_);
  }

  // Builds the raw record and parses it back, so every test using it also passes through the
  // stored layout. It uses EXPECT because the fatal ASSERT macros cannot be used in a function
  // that returns a value.
  static ChestRecord Record(const fx::ChestSpec& spec) {
    ChestRecord r;
    EXPECT_TRUE(ReadChestRecord(fx::BuildChestRecord(spec), r));
    return r;
  }

  std::string dir_;
};

TEST_F(ChestTest, SetupPlacesTheChestAndBindsItsPicture) {
  clChest chest;
  // Setup takes tile coordinates and the chest keeps map pixels: tile (3, 5) becomes 3 * 48 = 144
  // and 5 * 48 = 240.
  ASSERT_TRUE(chest.Setup(3, 5, gScene.GetViewXPtr(), gScene.GetViewYPtr(),
                          Record({.picture = 3, .kind = 1, .money = 120, .flag = "寶箱一"})));
  EXPECT_EQ(chest.GetX(), 144);
  EXPECT_EQ(chest.GetY(), 240);
  EXPECT_TRUE(chest.GetSprite().HasFile());
  EXPECT_EQ(chest.GetKind(), 1);
  EXPECT_EQ(chest.GetContent(), 120);
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(ChestTest, FlagNameChecks) {
  struct Case {
    const char* name;
    const char* flag;
    bool terminate;
    bool ok;
    const char* log;
    bool opened;
  };
  // The two "no flag" words are accepted although the table does not define them, and such a chest
  // counts as open from the start. The unterminated name is in the table, so its refusal comes
  // from the length check and not from the lookup.
  const Case cases[] = {
      {"defined", "寶箱一", true, true, "", false},
      {"defined and set", "開始", true, true, "", true},
      {"無 always reads as set", "無", true, true, "", true},
      {"NONE always reads as set", "NONE", true, true, "", true},
      {"undefined", "不存在", true, false, "寶箱旗標名稱錯誤: 不存在", false},
      {"too long", "ABCDEFGHIJKLMNOP", false, false, "寶箱的旗標名稱過長", false},
  };
  for (const auto& c : cases) {
    ClearLog();
    fx::ChestSpec spec;
    spec.flag = c.flag;
    spec.terminate = c.terminate;
    clChest chest;
    EXPECT_EQ(chest.Setup(0, 0, nullptr, nullptr, Record(spec)), c.ok) << c.name;
    EXPECT_EQ(GetLogLine(0), c.log) << c.name;
    // The opened state is only compared after a successful Setup; a refused chest has no usable
    // flag to ask for.
    if (c.ok) {
      EXPECT_EQ(chest.IsOpened(), c.opened) << c.name;
    }
  }
}

// Bad content never makes Setup fail, unlike a bad flag name. The chest is kept, one line is
// logged and the content is made harmless: negative money stays kind 1 with 0, while an unknown
// kind or item number falls back to kind 0.
TEST_F(ChestTest, BadContentIsReportedAndCorrected) {
  struct Case {
    const char* name;
    fx::ChestSpec spec;
    std::string log;
    uint8_t kind;
    int32_t content;
  };
  // A chest of the given content kind, money and item.
  auto content = [](uint8_t kind, int32_t money, int16_t item) {
    fx::ChestSpec spec;
    spec.kind = kind;
    spec.money = money;
    spec.item = item;
    return spec;
  };
  // Kind selects which field becomes the content: 1 takes the money, 2 the item number, and 3
  // ignores both, so its 50 money reads as 0.
  const std::vector<Case> cases = {
      {"money", content(1, 300, 0), "", 1, 300},
      {"item", content(2, 0, 1), "", 2, 1},
      {"nothing", content(3, 50, 0), "", 3, 0},
      {"kind 7", content(7, 50, 0), "寶箱內容編號錯誤: 7", 0, 0},
      {"negative money", content(1, -5, 0), "寶箱內容金錢錯誤: -5", 1, 0},
      {"item outside the table", content(2, 0, 2), "寶箱內容道具錯誤: 2", 0, 0},
      {"negative item", content(2, 0, -1), "寶箱內容道具錯誤: -1", 0, 0},
  };
  for (const auto& c : cases) {
    ClearLog();
    fx::ChestSpec spec = c.spec;
    // A defined flag is needed here, because an undefined one would make Setup fail and hide the
    // content result.
    spec.flag = "寶箱一";
    clChest chest;
    EXPECT_TRUE(chest.Setup(1, 1, nullptr, nullptr, Record(spec))) << c.name;
    EXPECT_EQ(GetLogLine(0), c.log) << c.name;
    EXPECT_EQ(chest.GetKind(), c.kind) << c.name;
    EXPECT_EQ(chest.GetContent(), c.content) << c.name;
  }
}

TEST_F(ChestTest, ChestWithoutPictureStillEntersTheDrawListAndOpens) {
  clChest chest;
  // Picture 255 means the chest has no picture, and Setup still succeeds without looking for a
  // file.
  ASSERT_TRUE(chest.Setup(2, 4, nullptr, nullptr, Record({.picture = 255, .flag = "寶箱一"})));
  EXPECT_FALSE(chest.GetSprite().HasFile());
  chest.EnterDrawList();
  ASSERT_EQ(gEngine.GetDrawCount(), 1);
  EXPECT_EQ(gEngine.GetDrawObject(0), &chest);
  // The depth comes from the chest's map row, 4 * 48 + 11 = 203, and does not need a picture.
  EXPECT_EQ(gEngine.GetDrawDepth(0), 4 * 48 + 11);
  chest.Draw();
  chest.PostUpdate();
  EXPECT_EQ(gScreen.GetPixel(2 * 48 + 48, 4 * 48 + 48), 0);
  // Opening is stored in the story flag itself, so the chest and the flag map must agree
  // afterwards.
  chest.SetOpened();
  EXPECT_TRUE(chest.IsOpened());
  EXPECT_TRUE(gFlagMap.GetFlag("寶箱一"));
}

TEST_F(ChestTest, OpeningShowsTheOpenGroupFromTheNextFrame) {
  gScene.SetViewPos(48, 96);
  clChest chest;
  ASSERT_TRUE(chest.Setup(4, 4, gScene.GetViewXPtr(), gScene.GetViewYPtr(),
                          Record({.picture = 3, .kind = 1, .money = 10, .flag = "寶箱一"})));
  // With the view at (48, 96) the chest's top left pixel lies at (192, 144) on the work image,
  // whose origin is one tile up and left of the view.
  const int32_t px = 4 * 48 + 48 - 48, py = 4 * 48 + 48 - 96;  // map + tile - view
  // One frame: update, draw list, draw, post-update.
  auto frame = [&] {
    // The draw list is emptied first, so entry 0 is this frame's chest when the depth is read
    // below.
    gEngine.ClearDraw();
    chest.Update();
    chest.EnterDrawList();
    gScreen.Clear(0);
    chest.Draw();
    chest.PostUpdate();
    return gScreen.GetPixel(px, py);
  };
  EXPECT_EQ(frame(), kClosedColour);
  EXPECT_EQ(frame(), kClosedColour);
  EXPECT_EQ(gEngine.GetDrawDepth(0), 4 * 48 + 11);
  // A script sets the chest's flag between frames.
  gFlagMap.SetFlag("寶箱一", true);
  EXPECT_EQ(frame(), kClosedColour);  // this frame still shows the closed picture
  EXPECT_EQ(frame(), kOpenColour);
  EXPECT_EQ(frame(), kOpenColour);
  // Frames 2 and 3 belong to the open group, so any index from 2 up proves the switch even if the
  // animation has moved on.
  EXPECT_GE(chest.GetSprite().GetFrame(), 2);
}

TEST_F(ChestTest, SaveAndLoadKeepTheRecordByteForByte) {
  const fx::ChestSpec spec{.picture = 3, .kind = 2, .item = 1, .flag = "寶箱一"};
  clChest chest;
  ASSERT_TRUE(chest.Setup(0, 0, nullptr, nullptr, Record(spec)));
  // The record is 25 bytes long and goes to offsets 2 to 26. The 0xEE filler at 1 and 27 shows
  // that Save writes neither before nor after it.
  fx::Bytes out(30, 0xEE);
  chest.Save(out, 2);
  const fx::Bytes want = fx::BuildChestRecord(spec);
  EXPECT_EQ(fx::Bytes(out.begin() + 2, out.begin() + 27), want);
  EXPECT_EQ(out[1], 0xEE);
  EXPECT_EQ(out[27], 0xEE);

  clChest other;
  ASSERT_TRUE(other.Setup(1, 1, nullptr, nullptr, Record({.picture = 255, .flag = "開始"})));
  // Load replaces flag and content only. The saved picture number 3 is not turned into a sprite,
  // so a chest must get its picture from Setup.
  ASSERT_TRUE(other.Load(want));
  EXPECT_EQ(other.GetKind(), 2);
  EXPECT_EQ(other.GetContent(), 1);
  EXPECT_FALSE(other.GetSprite().HasFile());  // the picture stays as it was
  // One byte less than a full record is refused.
  EXPECT_FALSE(other.Load(fx::Bytes(want.begin(), want.begin() + 24)));
}

TEST_F(ChestTest, LoadCutsTheNameAtSixteenBytesAndChecksTheContent) {
  clChest chest;
  ASSERT_TRUE(chest.Setup(0, 0, nullptr, nullptr, Record({.flag = "開始"})));
  // 17 name bytes with no terminator: the first 16 name a defined flag.
  ASSERT_TRUE(chest.Load(fx::BuildChestRecord({.kind = 9, .flag = "ABCDEFGHIJKLMNOP", .terminate = false})));
  EXPECT_EQ(std::string(chest.GetRecord().flag.data()), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(GetLogLine(0), "寶箱內容編號錯誤: 9");
  EXPECT_EQ(chest.GetKind(), 0);
  EXPECT_FALSE(chest.IsOpened());
  ClearLog();
  EXPECT_FALSE(chest.Load(fx::BuildChestRecord({.flag = "沒有"})));
  EXPECT_EQ(GetLogLine(0), "寶箱旗標名稱錯誤: 沒有");
}

TEST_F(ChestTest, BankCacheLoadsEachPictureOnceAndReportsBadNames) {
  // The same pointer on the second request shows that the bank comes from the cache.
  const auto first = gScene.GetIconSprite("chest03");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(gScene.GetIconSprite("chest03"), first);

  EXPECT_EQ(gScene.GetIconSprite("chest07"), nullptr);
  EXPECT_EQ(GetLogLine(0), "找不到扁扁人或寶箱圖檔:Icon\\chest07.sf2");
  EXPECT_EQ(gScene.GetIconSprite("abcdefghijk"), nullptr);
  EXPECT_EQ(GetLogLine(0), "到扁扁人圖檔名稱過長(5中文MAX):abcdefghijk");
  EXPECT_NE(gScene.GetIconSprite("abcdefghij"), first);  // ten bytes are allowed (and missing)
  EXPECT_EQ(GetLogLine(0), "找不到扁扁人或寶箱圖檔:Icon\\abcdefghij.sf2");

  // A picture number above 127 is printed as a signed byte.
  ASSERT_TRUE(fx::WriteFile(dir_ + "/Icon/chest-56.sf2", ChestBank()));
  clChest chest;
  // Picture 200 as a signed byte is 200 - 256 = -56, which gives the name chest-56. The sprite
  // only has a file if exactly that name was built.
  ASSERT_TRUE(chest.Setup(0, 0, nullptr, nullptr, Record({.picture = 200, .flag = "開始"})));
  EXPECT_TRUE(chest.GetSprite().HasFile());
}

TEST_F(ChestTest, SceneChestsAreFreedWithTheMap) {
  auto chest = std::make_unique<clChest>();
  ASSERT_TRUE(chest->Setup(1, 2, gScene.GetViewXPtr(), gScene.GetViewYPtr(),
                           Record({.picture = 3, .kind = 1, .money = 5, .flag = "寶箱一"})));
  // The scene takes ownership and returns the index of the new chest, here 0. An index past the
  // end yields null, and ReleaseMap destroys the chests, so pointers from GetChest must not be
  // kept beyond it.
  EXPECT_EQ(gScene.AddChest(std::move(chest)), 0);
  EXPECT_EQ(gScene.GetChestCount(), 1);
  EXPECT_EQ(gScene.GetChest(0)->GetY(), 96);
  EXPECT_EQ(gScene.GetChest(1), nullptr);
  gScene.ReleaseMap();
  EXPECT_EQ(gScene.GetChestCount(), 0);
}

}  // namespace

namespace {

// The real engine, headless: a screen registers one unit and one chest every
// frame the way the battle scene does, and the presented pictures show them.
TEST(MapPiecesPlayThrough, UnitAndChestOnThePresentedPicture) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  fx::TableFiles t = fx::MinimalTables();
  t.Set("BitMap.dat", fx::TableFile({fx::FlagRecord({"寶箱一", 0, 0})}));
  ASSERT_TRUE(gFlagMap.LoadFrom(*t.Find("BitMap.dat")));
  ASSERT_TRUE(ItemData.LoadFrom(*t.Find("Item.dat")));
  ASSERT_TRUE(gBaseData.LoadFrom(*t.Find("BaseData.dat")));
  ASSERT_TRUE(gClassData.LoadFrom(*t.Find("Class.dat")));
  std::filesystem::create_directories(h.DataDir() + "/Icon");
  ASSERT_TRUE(fx::WriteFile(h.DataDir() + "/Icon/chest03.sf2", ChestBank()));
  gScene.SetMapForTests(13, 10);

  constexpr uint16_t kBody = 0x03E0;
  fx::Sf2Bank body;
  const int32_t sprite = body.AddSprite(1, 1, {static_cast<uint16_t>(body.AddSolidTile(kBody))});
  // All eight groups show the same tile, so the test does not depend on which group the unit
  // picks.
  for (int g = 0; g < 8; ++g) {
    body.AddSpriteFrame(sprite, 274, 231);
    body.groups[g] = 1;
  }
  UnitRecord rec;
  rec.x = 2 * 48;
  rec.y = 3 * 48;
  // The unit keeps pointers to the scene's view position, so a later SetViewPos moves it without
  // another Init.
  rec.scrollX = gScene.GetViewXPtr();
  rec.scrollY = gScene.GetViewYPtr();
  rec.chr.SetData(attr::kBaseId, 0);
  rec.chr.SetData(attr::kPresent, 1);
  rec.chr.SetData(attr::kCamp, 1);
  auto unit = std::make_unique<clIcon>();
  ASSERT_TRUE(unit->Init(std::make_shared<const Bytes>(fx::BuildSf2(body)), rec));
  // Ownership moves to the scene on the next line. The raw pointer stays usable because the map is
  // not released during the test.
  clIcon* u = unit.get();
  gScene.AddIcon(std::move(unit));
  ChestRecord chestRec;
  ASSERT_TRUE(ReadChestRecord(fx::BuildChestRecord({.picture = 3, .kind = 1, .money = 40, .flag = "寶箱一"}),
                              chestRec));
  auto chest = std::make_unique<clChest>();
  ASSERT_TRUE(chest->Setup(5, 3, gScene.GetViewXPtr(), gScene.GetViewYPtr(), chestRec));
  clChest* c = chest.get();
  gScene.AddChest(std::move(chest));

  qt::RecordingProcess screen("Map", nullptr);
  // The screen must be drawn first, since its onDraw clears the whole work image and would wipe
  // out any piece drawn before it.
  screen.onEnterDrawList = [&] {
    gEngine.AddDraw(&screen, INT32_MIN);  // the map picture under everything
    c->EnterDrawList();
    u->EnterDrawList();
  };
  screen.onDraw = [] { gScreen.Clear(0); };
  screen.onPostUpdate = [&] {
    c->PostUpdate();
    u->PostUpdate();
  };
  gEngine.SetProcess(&screen);

  // The presented picture is the work image's inner view: map pixels with
  // the view at the origin.
  auto at = [&](int32_t x, int32_t y) { return h.LastPresented()->At(x, y); };
  h.RunFrames(2);
  ASSERT_NE(h.LastPresented(), nullptr);
  EXPECT_EQ(at(2 * 48 + 20, 3 * 48 + 20), kBody);
  EXPECT_EQ(at(5 * 48 + 20, 3 * 48 + 20), kClosedColour);
  // The tile between unit and chest stays empty, which shows that neither picture spills over.
  EXPECT_EQ(at(3 * 48 + 20, 3 * 48 + 20), 0);

  // Scrolling the view moves both by the same amount.
  gScene.SetViewPos(48, 0);
  // A view shift of 48 is one tile: the unit moves from column 2 to 1 and the chest from 5 to 4.
  h.RunFrames(1);
  EXPECT_EQ(at(1 * 48 + 20, 3 * 48 + 20), kBody);
  EXPECT_EQ(at(4 * 48 + 20, 3 * 48 + 20), kClosedColour);

  // The unit acts (dimmed) and opens the chest: the open picture follows a frame later.
  u->SetEnd(1);
  c->SetOpened();
  h.RunFrames(1);
  EXPECT_NE(at(1 * 48 + 20, 3 * 48 + 20), kBody);
  EXPECT_EQ(at(4 * 48 + 20, 3 * 48 + 20), kClosedColour);
  h.RunFrames(1);
  EXPECT_EQ(at(4 * 48 + 20, 3 * 48 + 20), kOpenColour);
  EXPECT_EQ(gEngine.GetDrawCount(), 4);  // screen, chest, unit and its shadow
  // The screen and the variables its callbacks capture are local, so the engine must let go of it
  // before the test returns.
  gEngine.SetProcess(nullptr);
}

}  // namespace
