// The keys and the wheel that change what the window shows: zoom, pan, Home,
// the skill view and Tab through a stack, on the E1M1 scene and on freedoom1.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "mapview/view.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "support/e1m1_scene.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/wad_builder.h"

namespace {
using ViewKeysTest = E1M1SceneTest;

struct FrameCopy {
  uint8_t pixels[kScreenHeight][kScreenWidth];
};
FrameCopy CopyOfFrame() {
  FrameCopy copy;
  std::memcpy(copy.pixels, Frame, sizeof Frame);
  return copy;
}
bool SameFrame(const FrameCopy& a, const FrameCopy& b) { return std::memcmp(a.pixels, b.pixels, sizeof a.pixels) == 0; }

// The frame at ESC after the script, with the pointer resting at (x, y) from 500 ms on.
FrameCopy FrameAfter(std::vector<ScriptEvent> script, int x = 400, int y = 400) {
  script.push_back(MoveAt(500, x, y));
  script.push_back(KeyAt(5000, kEscapeKey));
  const ProgramResult result = RunProgram("1\n1\n", script);
  EXPECT_EQ(result.exitCode, 0) << result.console;
  return CopyOfFrame();
}

TEST_F(ViewKeysTest, ArrowsScrollAQuarterOfTheWindowAndHomeGivesTheOpeningPictureBack) {
  const FrameCopy opening = FrameAfter({});
  ASSERT_TRUE(CrossAt(260, kRow, 15));

  std::vector<ScriptEvent> right;
  ExtendedKeyAt(right, 1000, kRightScanCode);
  FrameAfter(right);
  EXPECT_TRUE(CrossAt(260 - 160, kRow, 15)) << "the map moves left by 160 pixels";
  EXPECT_FALSE(CrossAt(260, kRow, 15));
  EXPECT_EQ(View().current.xOffset, -1556 - 160 * 8);

  std::vector<ScriptEvent> down;
  ExtendedKeyAt(down, 1000, kDownScanCode);
  FrameAfter(down);
  EXPECT_TRUE(CrossAt(260, kRow - 120, 15)) << "the map moves up by 120 pixels";

  std::vector<ScriptEvent> roundTrip;
  for (char scanCode : {kRightScanCode, kDownScanCode, kLeftScanCode, kUpScanCode, kUpScanCode, kHomeScanCode}) {
    ExtendedKeyAt(roundTrip, 1000 + 200 * static_cast<uint32_t>(roundTrip.size()), scanCode);
  }
  roundTrip.push_back(KeyAt(2800, '+'));
  ExtendedKeyAt(roundTrip, 3000, kHomeScanCode);
  EXPECT_TRUE(SameFrame(FrameAfter(roundTrip), opening)) << "Home: the picture the level opened with";
  EXPECT_TRUE(folder.Read("doom.wad") == original);
}

TEST_F(ViewKeysTest, AZoomWhileCarryingRedrawsWithoutTheCarriedThingAndTheDropUsesTheNewScale) {
  std::vector<ScriptEvent> script;
  ClickOn(script, 500, 260, kRow, 0);  // pick up thing 1, the imp
  script.push_back(KeyAt(1500, '+'));  // scale 8 to 6 about (260, 178)
  script.push_back(MoveAt(2000, 400, 400));
  script.push_back(KeyAt(2500, kEscapeKey));
  ProgramResult carried = RunProgram("1\n1\n", script);
  ASSERT_EQ(carried.exitCode, 0) << carried.console;
  EXPECT_EQ(View().current.scale, 6);
  // The things stand 4 units above the centre of the pointer's cell: one row up at scale 6.
  EXPECT_FALSE(CrossAt(260, kRow - 1, 15)) << "nothing at the old place of the carried thing";
  // Thing 2, 80 map units right of thing 1, is now 13 pixels right of it.
  EXPECT_TRUE(CrossAt(273, kRow - 1, 15));
  EXPECT_EQ(Session().carry.label, "Imp 90 3");
  int labelPixels = 0;
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 8 * 12; ++x) labelPixels += GetPixel(x, y) == 15;
  }
  EXPECT_GT(labelPixels, 0) << "both labels are drawn again";
  EXPECT_TRUE(folder.Read("doom.wad") == original);

  script.pop_back();
  script.push_back(PressAt(2500, 0));
  script.push_back(ReleaseAt(2520, 0));  // the drop at (400, 400)
  script.push_back(KeyAt(3500, kEscapeKey));
  ProgramResult dropped = RunProgram("1\n1\n", script);
  ASSERT_EQ(dropped.exitCode, 0) << dropped.console;
  // At scale 6 the view's offsets are (-2,077, 627): (400, 400) unprojects to
  // (2,400 + 2,077 - 2,560, 627 - 2,400 - 2,560).
  EXPECT_EQ(Record(1), ThingBytes({1917, -4333, 90, 3001, 0x0C04}));
  ExpectOnlyRecordsChanged({1});
  EXPECT_TRUE(CrossAt(400, 400, 15));
}

TEST_F(ViewKeysTest, TheSkillViewDrawsAndFindsOnlyItsThingsAndNamesItselfInTheTitle) {
  // Thing 1 is of skill 4-5 only, thing 2 of skill 3 only, thing 3 of multiplayer only.
  struct Case {
    int presses;
    const char* title;
    bool shown1, shown2, shown3;
  } cases[] = {
      {0, "Quillmap - E1M1", true, true, true},
      {1, "Quillmap - E1M1 - skill 1-2", false, false, false},
      {2, "Quillmap - E1M1 - skill 3", false, true, false},
      {3, "Quillmap - E1M1 - skill 4-5", true, false, false},
      {4, "Quillmap - E1M1 - multiplayer only", false, false, true},
      {5, "Quillmap - E1M1", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<ScriptEvent> script;
    for (int i = 0; i < c.presses; ++i) script.push_back(KeyAt(500 + 100 * static_cast<uint32_t>(i), 's'));
    script.push_back(MoveAt(1500, 260, kRow));
    script.push_back(MoveAt(2500, 270, kRow));
    script.push_back(KeyAt(3500, kEscapeKey));
    ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(ScriptWindowTitle(), c.title);
    EXPECT_EQ(CrossAt(260, kRow, 15), c.shown1);
    EXPECT_EQ(CrossAt(270, kRow, 15), c.shown2);
    EXPECT_EQ(CrossAt(280, kRow, 15), c.shown3);
    EXPECT_EQ(Session().hover.thing, c.shown2 ? 2 : -1);
    EXPECT_EQ(Session().hover.name, c.shown2 ? "Former human" : "nothing");
    EXPECT_TRUE(folder.Read("doom.wad") == original);
  }
}

// freedoom1's E1M6, in its table view (scale 11): things 243, 247 and 249, a former
// human of skill 1-2, an imp of skill 3 and a demon of skill 4-5, all at (-1824, -1984),
// drawn at (106, 422).
class FreedoomE1M6Test : public E1M1SceneTest {
 protected:
  void SetUp() override {
    E1M1SceneTest::SetUp();
    if (!std::filesystem::exists(QUILLMAP_FREEDOOM_WAD)) GTEST_SKIP() << QUILLMAP_FREEDOOM_WAD << " is not installed";
    original = ReadFileBytes(QUILLMAP_FREEDOOM_WAD);
    folder.Write("editor.dat", ReadFileBytes(std::string(QUILLMAP_DATA_DIR) + "/EDITOR.DAT"));
    folder.Write("doom.wad", original);
    ProgramResult look = RunProgram("1\n6\n", {KeyAt(500, kEscapeKey)});
    ASSERT_EQ(look.exitCode, 0) << look.console;
    thingsStart = Level().lumps.things.start;
    ASSERT_EQ(OriginalRecord(243), ThingBytes({-1824, -1984, 90, 3004, 9}));
    ASSERT_EQ(OriginalRecord(247), ThingBytes({-1824, -1984, 90, 3001, 10}));
    ASSERT_EQ(OriginalRecord(249), ThingBytes({-1824, -1984, 90, 3002, 12}));
  }
};

TEST_F(FreedoomE1M6Test, ZoomedToScale1TheThirdOfAStackIsSteppedToAndDroppedOnTheExactMapUnit) {
  std::vector<ScriptEvent> script;
  script.push_back(MoveAt(500, 106, 422));
  // Six steps in from 11: 8, 6, 4, 3, 2, 1. The stack the pointer names stays exactly under it.
  script.push_back(WheelAt(1000, -6));
  script.push_back(MoveAt(1500, 106, 422));
  script.push_back(KeyAt(2000, kTabKey));
  script.push_back(KeyAt(2500, kTabKey));
  std::vector<ScriptEvent> look = script;
  look.push_back(KeyAt(3000, kEscapeKey));
  ProgramResult stepped = RunProgram("1\n6\n", look);
  ASSERT_EQ(stepped.exitCode, 0) << stepped.console;
  EXPECT_EQ(View().current.scale, 1);
  EXPECT_EQ(Session().hover.label, "Demon 3/3 90 3 A");
  EXPECT_EQ(Session().hover.thing, 249);

  ClickAt(script, 3000, 0);  // picks up the thing the label names
  script.push_back(MoveAt(3500, 107, 422));
  ClickAt(script, 4000, 0);
  script.push_back(KeyAt(5000, kEscapeKey));
  ProgramResult moved = RunProgram("1\n6\n", script);
  ASSERT_EQ(moved.exitCode, 0) << moved.console;
  EXPECT_EQ(Record(249), ThingBytes({-1823, -1984, 90, 3002, 12})) << "one map unit right, no snap";
  ExpectOnlyRecordsChanged({249});
  EXPECT_TRUE(CrossAt(107, 422, 15));
  EXPECT_EQ(Session().hover.name, "Demon");
}

TEST_F(FreedoomE1M6Test, APropertyKeyActsOnTheThingTabSteppedTo) {
  std::vector<ScriptEvent> script{MoveAt(500, 106, 422), KeyAt(1000, kTabKey), KeyAt(1500, 'm'),
                                  KeyAt(2500, kEscapeKey)};
  ProgramResult result = RunProgram("1\n6\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(Record(247), ThingBytes({-1824, -1984, 90, 3001, 10 | 16})) << "the imp, second of the stack";
  ExpectOnlyRecordsChanged({247});
  EXPECT_EQ(Session().hover.label, "Imp 2/3 90 2 A M");
}

TEST_F(FreedoomE1M6Test, TheSkillViewLeavesOneThingOfTheStackToName) {
  struct Case {
    int presses;
    const char* hover;
    int16_t found;
  } cases[] = {{0, "Former human", 243}, {1, "Former human 1/1", 243}, {2, "Imp 1/1", 247}, {3, "Demon 1/1", 249}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hover);
    std::vector<ScriptEvent> script{MoveAt(500, 106, 422)};
    for (int i = 0; i < c.presses; ++i) script.push_back(KeyAt(1000 + 100 * static_cast<uint32_t>(i), 's'));
    if (c.presses > 0) script.push_back(KeyAt(1500, kTabKey));  // a stack of one
    script.push_back(KeyAt(2500, kEscapeKey));
    ProgramResult result = RunProgram("1\n6\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Session().hover.name, c.hover);
    EXPECT_EQ(Session().hover.thing, c.found);
    EXPECT_TRUE(folder.Read("doom.wad") == original);
  }

  // In the skill 3 view, m makes the imp multiplayer-only: it leaves the view and the picture.
  ProgramResult leaves = RunProgram("1\n6\n", {MoveAt(500, 106, 422), KeyAt(1000, 's'), KeyAt(1100, 's'),
                                                 KeyAt(1500, 'm'), KeyAt(2500, kEscapeKey)});
  ASSERT_EQ(leaves.exitCode, 0) << leaves.console;
  EXPECT_EQ(Record(247), ThingBytes({-1824, -1984, 90, 3001, 10 | 16}));
  EXPECT_EQ(Session().hover.name, "nothing");
  EXPECT_FALSE(CrossAt(106, 422, 15));
}
}  // namespace

namespace {
// The imp at a map position that lies inside its pixel at every scale, not on a corner of it.
TEST_F(ViewKeysTest, AZoomOnAThingKeepsItNamedAtEveryScaleStep) {
  std::vector<ScriptEvent> script{MoveAt(500, 260, kRow)};
  std::vector<std::pair<int, std::string>> seen;
  uint32_t at = 1000;
  auto look = [&](uint32_t when) {
    script.push_back(CallAt(when, [&seen] { seen.emplace_back(View().current.scale, Session().hover.label); }));
  };
  for (int step = 0; step < 12; ++step, at += 400) {
    script.push_back(WheelAt(at, step < 4 ? -1 : 1));  // in to 1, then out to the largest
    look(at + 300);
  }
  script.push_back(KeyAt(at + 500, kEscapeKey));
  ASSERT_EQ(RunProgram("1\n1\n", script).exitCode, 0);
  ASSERT_EQ(seen.size(), 12u);
  std::vector<int> scales;
  for (const auto& [scale, label] : seen) {
    scales.push_back(scale);
    EXPECT_EQ(label, "Imp 90 3") << "at scale " << scale;
  }
  EXPECT_EQ(scales, (std::vector<int>{6, 4, 3, 2, 3, 4, 6, 8, 12, 16, 24, 32}));
}
}  // namespace
