/*
 * Checks which thing the pointer hits: FindThingAt and FindStackAt on a small level opened from a
 * built WAD, and StandsAt against the projection of raw record bytes. The level tests place things
 * by screen column, open the file through the fixture and ask at single pixels, so an expected hit
 * can be read off the column. Level() and View() hold state shared by the tests, which the fixture
 * resets before each one. The last test needs no file and sweeps scales, offsets and coordinates
 * instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "mapview/thing_at_point.h"
#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "support/capture.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "format/byte_order.h"
#include "wad/level_things.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
// E1M1 projects (1000 + 8i, -3000) to (250 + i, 178).
ThingSpec At(int column, int16_t type = 3001) {
  // Column 10 is map x 1080 and so pixel 260. Flags 7 set all three skill bits, which keeps the
  // thing in each single-player skill.
  return {static_cast<int16_t>(1000 + 8 * column), -3000, 0, type, 7};
}

// The level and the view live outside the fixture, so each test starts by resetting them and ends
// by closing its file, also when it stopped at a failed ASSERT.
class HitTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLevelState(); }
  void TearDown() override { CloseWadIfOpen(); }

  // Goes through the steps of opening a level by hand, in the order file, view, lumps, count. The
  // first four of things become the records that are not editable, so thing 1 is the fifth. The
  // one linedef and its two vertices only complete the level.
  void OpenLevel(const std::vector<ThingSpec>& things) {
    WadBuilder wad;
    AddLevel(wad, "E1M1", things, {{0, 1, 1}}, {{0, 0}, {8, 8}});
    wad.WriteTo(folder);
    OpenWad(Level());
    SelectLevel(View().current, 11);
    LocateLevelLumps(Level(), "E1M1");
    CountThings(Level());
  }

  TempFolder folder;
};
}  // namespace

TEST_F(HitTest, OnlyTheExactCentreOfAnEditableThingIsFound) {
  // Records 1 to 4 stand at columns 0 to 3; things 1 to 4 at columns 10, 11, 11, 12.
  OpenLevel({At(0), At(1), At(2), At(3), At(10, 11), At(11, 12), At(11, 13), At(12, 14)});
  struct Case {
    int16_t px, py;
    int16_t found;
  } cases[] = {
      {260, 178, 1},
      {261, 178, 2},   // two things at one point: the lower number
      {262, 178, 4},
      {259, 178, -1},  // a pixel of thing 1's cross
      {260, 177, -1},
      {260, 179, -1},
      {250, 178, -1},  // records 1 to 4 are never found
      {253, 178, -1},
      {0, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindThingAt(Level(), View(), c.px, c.py).thing, c.found) << c.px << "," << c.py;
  }
  // Things 2 and 3 share this point and differ in type, 12 and 13, so the type tells whose record
  // came back.
  const Thing found = FindThingAt(Level(), View(), 261, 178).record;
  EXPECT_EQ(found.type, 12) << "the found thing's record comes with it";
  EXPECT_EQ(found.number, 2);
}

TEST_F(HitTest, NoEditableThingsFindsNothing) {
  for (int records : {0, 2, 4}) {
    // OpenLevel runs three times in this test, so the file of the pass before is closed first; on
    // the first pass none is open yet.
    CloseWadIfOpen();
    std::vector<ThingSpec> things;
    for (int i = 0; i < records; ++i) things.push_back(At(i));
    OpenLevel(things);
    EXPECT_LE(Level().thingCount, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FindThingAt(Level(), View(), static_cast<int16_t>(250 + i), 178).thing, -1) << records;
  }
}

TEST_F(HitTest, AMovedThingIsFoundAtItsNewPointOnly) {
  OpenLevel({At(0), At(1), At(2), At(3), At(10), At(20)});
  ASSERT_EQ(FindThingAt(Level(), View(), 270, 178).thing, 2);
  // Unprojecting the pixel gives a map point that projects back to that same pixel, so the
  // exact-centre search can find the thing there.
  const MapPoint drop = UnprojectPoint(View().current, 300, 40);
  WriteBackThing(Level(), TestRun().journal, 2, {.position = MapPosition{drop.x, drop.y}});
  EXPECT_EQ(FindThingAt(Level(), View(), 300, 40).thing, 2);
  EXPECT_EQ(FindThingAt(Level(), View(), 270, 178).thing, -1);
  // Moved onto thing 2's point, thing 1 wins; once it leaves, thing 2 is found again.
  WriteBackThing(Level(), TestRun().journal, 1, {.position = MapPosition{drop.x, drop.y}});
  EXPECT_EQ(FindThingAt(Level(), View(), 300, 40).thing, 1);
  const MapPoint away = UnprojectPoint(View().current, 10, 10);
  WriteBackThing(Level(), TestRun().journal, 1, {.position = MapPosition{away.x, away.y}});
  EXPECT_EQ(FindThingAt(Level(), View(), 300, 40).thing, 2);
  EXPECT_EQ(FindThingAt(Level(), View(), 10, 10).thing, 1);
}

TEST_F(HitTest, TheStackAtAPointInRecordOrderCountedRound) {
  // Things 1, 3 and 4 share column 11; thing 2 stands at 12.
  OpenLevel({At(0), At(1), At(2), At(3), At(11, 11), At(12, 12), At(11, 13), At(11, 14)});
  struct Case {
    // Which thing of the stack is wanted, counted from 1 and round: with three things, 4 is the
    // first again, 5 the second, and 0 steps back from the first to the last. The position that
    // comes back is always within 1 to 3.
    int32_t asked;
    int16_t thing;
    int32_t position;
    int16_t type;
  } cases[] = {{1, 1, 1, 11}, {2, 3, 2, 13}, {3, 4, 3, 14}, {4, 1, 1, 11}, {5, 3, 2, 13}, {0, 4, 3, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const StackHit hit = FindStackAt(Level(), View(), 261, 178, c.asked);
    EXPECT_EQ(hit.thing, c.thing);
    EXPECT_EQ(hit.position, c.position);
    EXPECT_EQ(hit.count, 3);
    EXPECT_EQ(hit.record.type, c.type) << "the found thing's record";
  }
  const StackHit single = FindStackAt(Level(), View(), 262, 178, 2);
  EXPECT_EQ(single.thing, 2);
  EXPECT_EQ(single.count, 1);
  EXPECT_EQ(FindStackAt(Level(), View(), 263, 178, 1).thing, -1);
  EXPECT_EQ(FindStackAt(Level(), View(), 263, 178, 1).count, 0);
}

TEST_F(HitTest, TheSkillViewHidesTheThingsOfOtherSkills) {
  // Column 11: easy only (1), hard only (4), multiplayer only (0x17); column 12: every skill (7).
  const auto with = [](ThingSpec thing, int16_t flags) {
    thing.flags = flags;
    return thing;
  };
  OpenLevel({At(0), At(1), At(2), At(3), with(At(11), 1), with(At(11), 4), with(At(11), 0x17), with(At(12), 7)});
  // At column 11 the easy view keeps thing 1 and the hard view thing 2. Thing 3 has all skill
  // bits, but 0x10 in its flags makes it multiplayer only, so the Skill3 view finds nothing there.
  // Thing 4 at column 12 lacks that bit, and so only the multiplayer view hides it.
  struct Case {
    SkillView view;
    int16_t atColumn11;
    int32_t stacked;
    int16_t atColumn12;
  } cases[] = {
      {SkillView::Every, 1, 3, 4},
      {SkillView::Skill12, 1, 1, 4},
      {SkillView::Skill3, -1, 0, 4},
      {SkillView::Skill45, 2, 1, 4},
      {SkillView::MultiplayerOnly, 3, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SkillViewName(c.view));
    View().skill = c.view;
    EXPECT_EQ(FindThingAt(Level(), View(), 261, 178).thing, c.atColumn11);
    EXPECT_EQ(FindStackAt(Level(), View(), 261, 178, 1).count, c.stacked);
    EXPECT_EQ(FindThingAt(Level(), View(), 262, 178).thing, c.atColumn12);
  }
  // The view outlives this test body, so the filter is put back to every skill.
  View().skill = SkillView::Every;
}

namespace {
// The decoded thing's projection against the bytes' projection, and the hit
// test against both, round zero and the ends of the coordinates, at scales
// from 1 to the largest.
TEST(StandsAtTest, AgreesWithTheProjectionEverywhere) {
  for (int16_t scale : {1, 2, 3, 7, 12, 51}) {
    for (int32_t xOffset : {-40000, -3, 0, 5, 33000}) {
      MapView view;
      view.current = LevelView{scale, xOffset, -xOffset / 2};
      // Steps of 509 give 129 values of x; with 6 scales, 5 offsets and 5 neighbours that makes
      // 19,350 points.
      for (int32_t x = -32768; x <= 32767; x += 509) {
        for (int32_t dx : {0, 1, -1, int32_t{scale}, -int32_t{scale}}) {
          // At x -32768 a step further down would wrap round to a large positive coordinate in 16
          // bits; the clamp keeps it at the end of the range.
          const auto mapX = static_cast<int16_t>(std::clamp(x + dx, -32768, 32767));
          ThingRecord thing{};
          thing.xLow = LowByte(mapX);
          thing.xHigh = HighByte(mapX);
          thing.yLow = LowByte(mapX);
          thing.yHigh = HighByte(mapX);
          thing.flagsLow = 7;
          const ScreenPoint point = ProjectPoint(view.current, thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
          SCOPED_TRACE(testing::Message() << "scale " << scale << " x offset " << xOffset << " x " << mapX);
          const Thing decoded = DecodeThing(thing, 1);
          const ScreenPoint projected = ProjectThing(view.current, decoded.x, decoded.y);
          ASSERT_EQ(projected.sx, point.sx);
          ASSERT_EQ(projected.sy, point.sy);
          ASSERT_TRUE(StandsAt(view, decoded, point.sx, point.sy));
          ASSERT_FALSE(StandsAt(view, decoded, point.sx + 1, point.sy));
          ASSERT_FALSE(StandsAt(view, decoded, point.sx - 1, point.sy));
          ASSERT_FALSE(StandsAt(view, decoded, point.sx, point.sy + 1));
          ASSERT_FALSE(StandsAt(view, decoded, point.sx, point.sy - 1));
        }
      }
    }
  }
}
}  // namespace
