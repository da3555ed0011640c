// The check in the window: c shows the panel, n and N then step through the
// things with a problem, an edit that mends one drops it out; 4, 5 and 6.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/check_panel.h"
#include "editor/labels.h"
#include "mapview/thing_at_point.h"
#include "platform/crt.h"
#include "support/catalogue_file.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"

namespace {
// In the E1M1 view a screen point (x, y) is stored as (8x - 1004, -1576 - 8y).
ThingSpec ThingAt(int x, int y, int16_t type, int16_t angle = 0, int16_t flags = 7) {
  // One pixel spans 8 map units, and y is negated because the screen counts downwards. Screen
  // (100, 100) becomes (-204, -2376).
  return {static_cast<int16_t>(8 * x - 1004), static_cast<int16_t>(-1576 - 8 * y), angle, type, flags};
}
constexpr int16_t kImp = 3001, kBarrel = 2035;

// A room from screen (50, 50) to (600, 450), its walls facing in; things 2, 4 and 5 have a problem each.
class CheckWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SidedLevelSpec level;
    // The screen corners put through ThingAt's formula: 8 * 50 - 1004 = -604, 8 * 600 - 1004 =
    // 3796, -1576 - 8 * 450 = -5176 and -1576 - 8 * 50 = -1976.
    const int16_t left = -604, right = 3796, bottom = -5176, top = -1976;
    level.vertices = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    level.linedefs = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    // The tests number things from the record after the four player starts, so record 4 is thing 1
    // and record 8 is thing 5. One pixel is 8 units: the imp at x=51 is 8 units from the wall and
    // the second barrel 8 from the first, both well within reach of an overlap.
    level.things = {ThingAt(400, 300, 1), ThingAt(420, 300, 2), ThingAt(440, 300, 3), ThingAt(460, 300, 4),
                    ThingAt(100, 100, kImp), ThingAt(51, 200, kImp),     // stuck in the left wall
                    ThingAt(300, 300, kBarrel), ThingAt(301, 300, kBarrel),  // stuck in the barrel before
                    ThingAt(200, 200, kImp, 30)};                            // an angle off the steps
    // Four deathmatch starts keep the rule on their number quiet. Coming last, they leave the
    // numbers of the things above unchanged.
    for (int i = 0; i < 4; ++i) level.things.push_back(ThingAt(100 + 40 * i, 400, 11));
    WadBuilder wad;
    AddSidedLevel(wad, "E1M1", level);
    wad.WriteTo(folder);
    folder.Write("editor.dat", SealedCatalogue({{0, 0, "Trash"}, {185, 11, "Imp"}, {243, 7, "Barrel"}}));
  }

  ScriptEvent Look(uint32_t atMs) {
    return CallAt(atMs, [this] {
      // The pointer is read from the running session and not from the script, because n and N move
      // it. Looking up the thing beneath it shows that the step really landed there.
      const PassState& pass = TestRun().session.pass;
      seen.push_back({FindThingAt(Level(), View(), pass.pointerX, pass.pointerY).thing, TestRun().session.hover.label});
    });
  }
  // c, a key to close the panel, then each key with a look after it.
  void Run(const std::vector<char>& keys, uint32_t at = 500) {
    // From the default 500, c falls at 500 and x at 800; the first key follows at 1100 with its
    // look at 1400, the next key at 1700. The gap gives the program time to act on a key before
    // the look.
    std::vector<ScriptEvent> script = {KeyAt(at, 'c'), KeyAt(at + 300, 'x')};
    at += 300;
    for (const char key : keys) {
      script.push_back(KeyAt(at += 300, key));
      script.push_back(Look(at += 300));
    }
    // Escape comes a full second after the last look, so the program doesn't end before that look
    // is taken.
    script.push_back(KeyAt(at + 1000, kEscapeKey));
    const ProgramResult result = RunProgram("1\n1\n", script);
    EXPECT_EQ(result.exitCode, 0) << result.console;
  }

  struct Seen {
    int thing;
    std::string hover;
    // Lets EXPECT_EQ compare whole vectors of sightings.
    bool operator==(const Seen&) const = default;
  };
  TempFolder folder;
  std::vector<Seen> seen;
};

TEST_F(CheckWindowTest, NAndShiftNStepThroughTheThingsWithAProblem) {
  // Three things have a problem, so the fourth n wraps round to the first and N from there wraps
  // back to the last. The fraction in the label is the place among those things, not the thing's
  // number.
  Run({'n', 'n', 'n', 'n', 'N'});
  EXPECT_EQ(seen, (std::vector<Seen>{{2, "Imp 1/3: stuck in a wall; 0 123"},
                                     {4, "Barrel 2/3: stuck in another thing; 0 123"},
                                     {5, "Imp 3/3: angle not a multiple of 45; 30 123"},
                                     {2, "Imp 1/3: stuck in a wall; 0 123"},
                                     {5, "Imp 3/3: angle not a multiple of 45; 30 123"}}));
}

TEST_F(CheckWindowTest, AThingMendedDropsOut) {
  // To thing 5, turned clockwise onto 0 degrees, then on.
  Run({'N', '.', 'n', 'n'});
  // Fatal, since the lines below index four sightings. N as the first step goes to the last
  // problem, thing 5.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (Seen{5, "Imp 3/3: angle not a multiple of 45; 30 123"}));
  // The turn takes 30 to 0, a multiple of 45. The place 3/3 stays until the next step, when the
  // count falls to 2.
  EXPECT_EQ(seen[1], (Seen{5, "Imp 3/3 0 123"})) << "the label drops the problem once mended";
  EXPECT_EQ(seen[2], (Seen{2, "Imp 1/2: stuck in a wall; 0 123"}));
  EXPECT_EQ(seen[3], (Seen{4, "Barrel 2/2: stuck in another thing; 0 123"}));
}

TEST_F(CheckWindowTest, ALevelWithoutAProblemSaysSo) {
  WadBuilder wad;
  SidedLevelSpec level;
  // The fixture's walls again. This level replaces the one SetUp wrote, with the player and
  // deathmatch starts but none of the faulty things.
  level.vertices = {{-604, -5176}, {-604, -1976}, {3796, -1976}, {3796, -5176}};
  level.linedefs = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  level.things = {ThingAt(400, 300, 1), ThingAt(420, 300, 2), ThingAt(440, 300, 3), ThingAt(460, 300, 4)};
  for (int i = 0; i < 4; ++i) level.things.push_back(ThingAt(100 + 40 * i, 400, 11));
  AddSidedLevel(wad, "E1M1", level);
  wad.WriteTo(folder);
  Run({'n'});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].hover, "no problem on this level");
}

TEST_F(CheckWindowTest, TheLaterPortsKeysSwitchTheirBitsAndTheLabelShowsThem) {
  struct Case {
    const char* keys;
    int32_t flags;
    const char* label;
  } cases[] = {
      {"4", 7 | 0x20, "Imp 0 123 noDM"},
      {"5", 7 | 0x40, "Imp 0 123 noCoop"},
      {"6", 7 | 0x80, "Imp 0 123 friend"},
      {"4564", 7 | 0x40 | 0x80, "Imp 0 123 noCoop friend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The program saves its edits to the file, so the level is written afresh for each case;
    // otherwise the bits switched by one would carry into the next.
    SetUp();
    // Puts the pointer on thing 1, the imp with no problem, which the keys then edit.
    std::vector<ScriptEvent> script = {MoveAt(400, 100, 100)};
    uint32_t at = 1000;
    // Each press toggles its bit. In "4564" the two 4s cancel, leaving 0x40 and 0x80.
    for (const char* key = c.keys; *key != '\0'; ++key) script.push_back(KeyAt(at += 300, *key));
    script.push_back(KeyAt(at + 1000, kEscapeKey));
    const ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    // Thing 1's flags: the fifth record of the THINGS lump, stored right after the header.
    const std::string file = folder.Read("doom.wad");
    // Past the 12-byte header and four records of 10 bytes, the flags are bytes 8 and 9, low byte
    // first. The casts matter because char may be signed: 7 | 0x80 would otherwise widen to a
    // negative number.
    EXPECT_EQ(static_cast<uint8_t>(file[12 + 40 + 8]) | static_cast<uint8_t>(file[12 + 40 + 9]) << 8, c.flags);
    EXPECT_EQ(Session().hover.label, c.label);
  }
}

TEST(CheckPanel, CountsComeFirstThenEachKindThenTheLevelsOwnProblemsThenTheTypes) {
  LevelCheck check;
  // Indexed by skill group, then mode: this is skills 1-2 in single player, and the items entry
  // below is skills 4-5 in deathmatch. Values in opposite corners would show up rows and columns
  // that were swapped.
  check.counts.monsters[0][0] = 17;
  check.counts.items[2][2] = 5;
  CheckProblem stuck;
  stuck.rule = CheckRule::StuckInWall;
  stuck.severity = Severity::Warning;
  stuck.ofThing = true;
  CheckProblem start;
  start.rule = CheckRule::NoPlayerOneStart;
  start.severity = Severity::Error;
  // The level's own problem is put first, yet the panel must list it after the things' kinds. The
  // two equal problems must fold into one line with a count.
  check.problems = {start, stuck, stuck};
  // Given with 3001 first, while the panel is expected to show 2011 before it.
  check.counts.types = {{3001, 17}, {2011, 5}};
  const auto name = [](int32_t type) { return type == 3001 ? std::string("Imp") : std::string("Stimpack"); };
  EXPECT_EQ(CheckPanelLines(check, name), (std::vector<std::string>{
                                        "                      single    co-op  deathmatch",
                                        "monsters skill 1-2        17        0           0",
                                        "monsters skill 3           0        0           0",
                                        "monsters skill 4-5         0        0           0",
                                        "items    skill 1-2         0        0           0",
                                        "items    skill 3           0        0           0",
                                        "items    skill 4-5         0        0           5",
                                        "",
                                        "1 errors, 2 warnings, 0 notes",
                                        "  2 stuck in a wall (warning)",
                                        "  error: no player 1 start",
                                        "",
                                        "Stimpack 5, Imp 17",
                                    }));
}
}  // namespace
