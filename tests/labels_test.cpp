// The labels over the map: what they leave behind when they change, and what
// they say after notices and edits.
#include <gtest/gtest.h>

#include "editor/carry.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mapview/draw.h"
#include "mapview/map_view.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/testing/script_backend.h"
#include "support/catalogue_file.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"

namespace {
// In the E1M1 view a screen point (x, y) is stored as (8x - 1004, -1576 - 8y).
VertexSpec At(int x, int y) { return {static_cast<int16_t>(8 * x - 1004), static_cast<int16_t>(-1576 - 8 * y)}; }
// Takes screen coordinates and stores the map coordinates that land there. ThingAt(340, 200, ...)
// gives x = 8 * 340 - 1004 = 1716 and y = -1576 - 8 * 200 = -3176.
ThingSpec ThingAt(int x, int y, int16_t type, int16_t angle = 0) {
  const VertexSpec p = At(x, y);
  return {p.x, p.y, angle, type, 7};
}

// The catalogue below gives types as low byte, high byte: 2035 is 243 + 7 * 256 and 3001 is 185 +
// 11 * 256.
constexpr int16_t kLongType = 2035, kShortType = 3001;
// The two things share a row, so the pointer can go straight from the long name to the short one.
constexpr int kLongX = 300, kShortX = 340, kThingY = 200;

// Lines through the rows of all three labels and crosses under them; a thing
// with a long name and one with a short name well below.
class LabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<VertexSpec> vertices = {At(0, 4), At(400, 4), At(0, 13), At(400, 13), At(0, 0), At(300, 27),
                                              At(20, 0), At(20, 30), At(150, 0), At(150, 30)};
    const std::vector<LinedefSpec> lines = {{0, 1, 1}, {2, 3, 0}, {4, 5, 4}, {6, 7, 2}, {8, 9, 12}};
    // The first thing, of type 1, is the player 1 start. Without it the level shows a warning of
    // its own among the labels. It stands far from the rows under test.
    const std::vector<ThingSpec> things = {
        ThingAt(500, 400, 1), {}, {}, {},
        ThingAt(kLongX, kThingY, kLongType), ThingAt(kShortX, kThingY, kShortType),
        ThingAt(12, 12, kShortType), ThingAt(60, 3, kShortType), ThingAt(100, 22, kShortType), ThingAt(33, 13, kLongType),
    };
    WadBuilder wad;
    AddLevel(wad, "E1M1", things, lines, vertices);
    wad.WriteTo(folder);
    folder.Write("editor.dat", SealedCatalogue({{0, 0, "Trash"},
                                                {185, 11, "Imp"},
                                                {243, 7, "Barrel that goes off when shot at from close by"}}));
  }

  // The frame now against a fresh drawing of the level with the labels of now:
  // the number of pixels that differ.
  static int PixelsUnlikeAFreshDrawing() {
    auto now = std::make_unique<uint8_t[]>(sizeof Frame);
    std::memcpy(now.get(), Frame, sizeof Frame);
    const EditSession& session = TestRun().session;
    RedrawLevel(Level(), View(), LeftOutOfMap(TestRun()));
    SetColor(White);
    OutTextXY(0, kCarryLabelRow, session.carry.label);
    OutTextXY(0, kHoverLabelRow, session.hover.label);
    OutTextXY(0, kBottomLabelRow, session.bottomLabel);
    int differing = 0;
    for (size_t i = 0; i < sizeof Frame; ++i) differing += now[i] != (&Frame[0][0])[i];
    return differing;
  }

  TempFolder folder;
};

TEST_F(LabelsTest, AChangedLabelLeavesTheMapUnderItAsAFreshDrawingHasIt) {
  struct Step {
    int x, y;
    int button = -1;  // clicked there, 0 left
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* hover;  // at the end
  } cases[] = {
      {"the long name, away, then the short one", {{kLongX, kThingY}, {450, 300}, {kShortX, kThingY}}, "Imp 0 123"},
      {"the long name straight to the short one", {{kLongX, kThingY}, {kShortX, kThingY}}, "Imp 0 123"},
      {"the short name, the long one, then away", {{kShortX, kThingY}, {kLongX, kThingY}, {450, 300}}, "nothing"},
      {"the long name, then a thing under the labels", {{kLongX, kThingY}, {12, 12}}, "Imp 0 123"},
      {"the long name hovered from under the labels", {{33, 13}, {kLongX, kThingY}, {100, 22}}, "Imp 0 123"},
      {"the long thing carried, dropped on the carry row",
       {{kLongX, kThingY, 0}, {kShortX, kThingY}, {80, 5, 0}, {450, 300}}, "nothing"},
      {"a thing under the hover label picked up", {{kLongX, kThingY}, {12, 12, 0}, {450, 300}}, "nothing"},
  };
  const std::string doomWad = folder.Read("doom.wad");
  for (bool detail : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (detail ? ", in the detail view" : ""));
      folder.Write("doom.wad", doomWad);  // not as a drop of the case before left it
      std::vector<ScriptEvent> script;
      if (detail) script.push_back(KeyAt(100, 'd'));
      uint32_t atMs = 500;
      for (const Step& step : c.steps) {
        script.push_back(MoveAt(atMs, step.x, step.y));
        if (step.button >= 0) ClickAt(script, atMs + 300, step.button);
        atMs += 600;
      }
      const ProgramResult result = RunProgram("1\n1\n", script);
      ASSERT_TRUE(result.scriptExhausted) << result.console;
      EXPECT_EQ(TestRun().session.hover.label, c.hover);
      // What the presents sent is the screen: every pixel put back was marked as changed.
      auto composed = std::make_unique<uint8_t[][kScreenWidth]>(kScreenHeight);
      ComposeScreen(composed.get());
      EXPECT_EQ(std::memcmp(PresentedWindow().data(), composed.get(), sizeof Frame), 0);
      EXPECT_EQ(PixelsUnlikeAFreshDrawing(), 0);
    }
  }
}

TEST_F(LabelsTest, TheDetailViewsBottomLineTellsThePositionTheScaleAndTheSkillView) {
  std::vector<std::string> bottom, hover;
  auto look = [&](uint32_t atMs) {
    return CallAt(atMs, [&] {
      bottom.push_back(TestRun().session.bottomLabel);
      hover.push_back(TestRun().session.hover.label);
    });
  };
  const std::vector<ScriptEvent> script = {
      MoveAt(500, kShortX, kThingY), look(700), KeyAt(800, 'd'), look(1000), MoveAt(1200, 20, 30), look(1400),
      KeyAt(1500, 's'), look(1700), KeyAt(1800, 'd'), look(2000),
  };
  const ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_TRUE(result.scriptExhausted) << result.console;
  const std::vector<std::string> expected = {"", "x 1716  y -3176  scale 8  every thing", "x -844  y -1816  scale 8  every thing",
                                             "x -844  y -1816  scale 8  skill 1-2", ""};
  EXPECT_EQ(bottom, expected);
  EXPECT_EQ(hover[1], "Imp 0 123") << "the hit test stays on the centre pixel";
  EXPECT_EQ(PixelsUnlikeAFreshDrawing(), 0) << "off again, the picture is the plain one";
}

TEST_F(LabelsTest, ANoticeEndsWhenTheRecordUnderThePointerChanges) {
  const std::string doomWad = folder.Read("doom.wad");
  struct Case {
    const char* what;
    std::vector<ScriptEvent> after;  // with the pointer on the long-named thing and "nothing to redo" shown
    const char* hover;
  } cases[] = {
      {"a retype and its undo: the notice names the type the record holds again",
       // Off and back: a notice names no thing, and the right button acts on nothing.
       {MoveAt(1200, kLongX + 1, kThingY), MoveAt(1300, kLongX, kThingY), PressAt(1500, 1), ReleaseAt(1520, 1),
        MoveAt(1800, 110, 108), PressAt(2100, 0), ReleaseAt(2120, 0),
        KeyAt(2600, 'u')},
       "undid retype of Barrel that goes off when shot at from close by"},
      {"another program makes it an imp",
       {CallAt(1500, [this] {
         std::string bytes = folder.Read("doom.wad");
         const size_t type = bytes.find(std::string("\xf3\x07\x07\x00", 4));  // the thing's type, then its flags
         bytes[type] = static_cast<char>(185);
         bytes[type + 1] = 11;
         folder.Write("doom.wad", bytes);
       })},
       "Imp 0 123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("doom.wad", doomWad);
    std::filesystem::remove_all(folder.JournalFolder());  // no step left from the case before
    std::vector<ScriptEvent> script = {MoveAt(500, kLongX, kThingY), KeyAt(1000, 'r')};
    script.insert(script.end(), c.after.begin(), c.after.end());
    const ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_TRUE(result.scriptExhausted) << result.console;
    EXPECT_EQ(TestRun().session.hover.label, c.hover);
  }
}

TEST_F(LabelsTest, ALevelWithoutAPlayerOneStartSaysSoAtOnce) {
  std::string bytes = folder.Read("doom.wad");
  const size_t start = bytes.find(std::string("\x01\x00\x07\x00", 4));  // record 1's type, then its flags
  bytes[start] = 2;
  folder.Write("doom.wad", bytes);
  const ProgramResult result = RunProgram("1\n1\n", {KeyAt(500, kEscapeKey)});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(TestRun().session.pass.playerStartMissing);
  EXPECT_NE(result.console.find("NO PLAYER 1 START ON THIS LEVEL !!!"), std::string::npos);
  int lit = 0;
  for (int y = kWarningLabelRow; y < kWarningLabelRow + 8; ++y) {
    for (int x = 0; x < 8 * 17; ++x) lit += Frame[y][x] == White;
  }
  EXPECT_GT(lit, 40) << "\"no player 1 start\" on the third line";
}
}  // namespace

namespace {
TEST_F(LabelsTest, UndoAndRedoOfAThingAddedOrRemovedSayWhich) {
  struct Case {
    const char* what;
    std::vector<char> keys;  // with the pointer on the imp; Space then a click on "Imp" adds one
    const char* hover;
  } cases[] = {
      {"an addition undone", {' ', 'u'}, "undid addition of Imp"},
      {"an addition undone and redone", {' ', 'u', 'r'}, "redid addition of Imp"},
      {"a removal undone", {kBackspaceKey, 'u'}, "undid removal of Imp"},
      {"a removal undone and redone", {kBackspaceKey, 'u', 'r'}, "redid removal of Imp"},
  };
  const std::string doomWad = folder.Read("doom.wad");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("doom.wad", doomWad);
    std::filesystem::remove_all(folder.JournalFolder());
    std::vector<ScriptEvent> script = {MoveAt(500, kShortX, kThingY)};
    uint32_t at = 1000;
    for (char key : c.keys) {
      script.push_back(KeyAt(at, key));
      if (key == ' ') ClickOn(script, at + 200, 110, 108, 0);  // "Imp", the list's first name
      at += 1500;
    }
    const ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_TRUE(result.scriptExhausted) << result.console;
    EXPECT_EQ(TestRun().session.hover.label, c.hover);
  }
}
}  // namespace
