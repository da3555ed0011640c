// Game files of MAPxx levels through the whole program: the map prompt, the
// second catalogue, the fitted view and what an edit leaves in the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/edit_loop.h"
#include "editor/startup.h"
#include "mapview/view.h"
#include "support/capture.h"
#include "support/catalogue_file.h"
#include "support/e1m1_scene.h"
#include "support/program_run.h"
#include "support/wad_builder.h"
#include "wad/wad_file.h"

namespace {
using MapsTest = E1M1SceneTest;

// The program prints this first on a run, and the dialogue test cuts it off by its length before
// comparing the rest.
const std::string kBanner =
    "\nQuillmap V1.3\nWritten by the Quillmap developers\nReport faults at the Quillmap issue tracker\n\n\n";
// Names of its own, so that a label shows which catalogue was read.
const std::vector<CatalogueEntry> kMapEntries = {{0, 0, "Trash"}, {185, 11, "Imp of the maps"}, {66, 0, "Revenant"}};

// The levels have the same contents and differ only in their marker, so a different dialogue can
// only come from the names. Markers go in as given, in any order and with both kinds mixed.
std::string WadOf(const std::vector<std::string>& markers) {
  WadBuilder wad;
  for (const std::string& marker : markers) AddLevel(wad, marker, kSceneThings, kSceneLinedefs, kSceneVertices);
  return wad.Build();
}

// Each case is a whole run that types the answers at the prompts. How much is compared depends on
// the exit code: a level opened is checked by the start of the dialogue and the window title, a
// start-up refusal by the exact text, a runtime error by the prompt and the error number.
TEST_F(MapsTest, TheDialogueFollowsTheLevelsTheFileHolds) {
  const std::string episodes = "1 - Knee deep in the Dead\n2 - Shores of Hell\n3 - Inferno\n\nEnter which Zone ? ";
  struct Case {
    const char* what;
    std::vector<std::string> markers;
    // Whether editor2.dat is written. A file that also holds an ExMy level opens without it, while
    // one with only MAPxx levels stops before the prompt.
    bool mapCatalogue;
    // One answer to a line. In the first case 0, 33 and -2 are out of range and 5 is not in the
    // file, so only the closing 2 opens a level.
    const char* answers;
    int exitCode;
    std::string console;  // after the banner; the window title follows for a level opened
    const char* title;
  } cases[] = {
      {"a Doom II file: out of range and missing maps refused", {"MAP01", "MAP02", "MAP03", "MAP07"}, true,
       "0\n33\n5\n-2\n2\n", 0, "Maps: 01-03 07\n\nEnter which Map (1-32) ? ", "Quillmap - MAP02"},
      {"a one-map PWAD", {"MAP07"}, true, "1\n7\n", 0, "Maps: 07\n\nEnter which Map (1-32) ? ", "Quillmap - MAP07"},
      {"MAP32 and a map number past 32 in the directory", {"MAP32", "MAP33"}, true, "33\n32\n", 0,
       "Maps: 32\n\nEnter which Map (1-32) ? ", "Quillmap - MAP32"},
      {"both kinds keep the episode dialogue, of the zones held", {"E1M1", "MAP01"}, false, "1\n1\n", 0,
       "1 - Knee deep in the Dead\n\nEnter which Zone ? \nand which Level (1-9) ? ", "Quillmap - E1M1"},
      {"an ExMy PWAD: a level it lacks is asked again", {"E1M1", "E1M3"}, false, "1\n2\n3\n", 0,
       "1 - Knee deep in the Dead\n\nEnter which Zone ? \nand which Level (1-9) ? \nZone 1 holds levels 1 3.\n"
       "and which Level (1-9) ? ",
       "Quillmap - E1M3"},
      {"a Doom II file without editor2.dat", {"MAP01"}, false, "1\n", kExitFailed, "EDITOR2.DAT NOT FOUND !!!\n", ""},
      {"the input ends at the map prompt", {"MAP01"}, true, "3\n", 100,
       "Maps: 01\n\nEnter which Map (1-32) ? \nRuntime error 100 at ", ""},
      {"a word at the map prompt", {"MAP01"}, true, "one\n", 106,
       "Maps: 01\n\nEnter which Map (1-32) ? \nRuntime error 106 at ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case, so that no editor2.dat from an earlier case is there for the one
    // that needs it absent.
    TempFolder other;
    const std::string bytes = WadOf(c.markers);
    other.Write("doom.wad", bytes);
    other.Write("editor.dat", SealedCatalogue(kSceneEntries));
    if (c.mapCatalogue) other.Write("editor2.dat", SealedCatalogue(kMapEntries, kDoomTwoIntegrityExpected));
    ProgramResult result = RunProgram(c.answers, {KeyAt(1000, 27)});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.console;
    // Must stop the test here: substr below throws when the console is shorter than the banner.
    ASSERT_TRUE(result.console.starts_with(kBanner)) << result.console;
    const std::string dialogue = result.console.substr(kBanner.size());
    if (c.exitCode == 0 && *c.title != '\0') {
      EXPECT_TRUE(dialogue.starts_with(c.console)) << dialogue;
      EXPECT_EQ(ScriptWindowTitle(), c.title);
    } else if (c.exitCode == 0 || c.exitCode == kExitFailed) {
      EXPECT_EQ(dialogue, c.console);
    } else {
      // The report's line start depends on the console; its text follows the prompt.
      const std::string prompt = c.console.substr(0, c.console.find('?') + 2);
      // The prompt runs to the first question mark and the space after it, so the list of maps
      // before it is compared too.
      EXPECT_TRUE(dialogue.starts_with(prompt)) << dialogue;
      EXPECT_NE(dialogue.find("Runtime error " + std::to_string(c.exitCode) + " at "), std::string::npos) << dialogue;
    }
    // Opening a level, or failing to, leaves the game file as it was, byte for byte.
    EXPECT_EQ(other.Read("doom.wad"), bytes);
    ResetSystem();
  }
}

// Takes two runs: the first only opens the level, so that its view tells where thing 1 stands on
// the screen, and the second edits the thing there.
TEST_F(MapsTest, AMapOpensFittedAndItsEditsUseTheSecondCatalogue) {
  WadBuilder wad;
  AddLevel(wad, "MAP07", kSceneThings, kSceneLinedefs, kSceneVertices);
  // The fixture's original bytes and start of the things now describe this MAP07 file, so that the
  // record checks at the end read the right place.
  original = wad.WriteTo(folder);
  thingsStart = wad.LumpStart(1);
  folder.Write("editor2.dat", SealedCatalogue(kMapEntries, kDoomTwoIntegrityExpected));

  ProgramResult look = RunProgram("7\n", {KeyAt(1000, 27)});
  ASSERT_EQ(look.exitCode, 0) << look.console;
  // Fitted to the three vertices, 2,000 by 1,000 map units: not the E1M1 row's scale of 8.
  EXPECT_EQ(View().current.scale, 4);
  EXPECT_EQ(TestRun().levelCode, 107);
  const std::string record = OriginalRecord(1);
  // Through uint8_t, as a plain char may be signed: byte 0xF0 has to arrive as 240, not -16.
  const auto byte = [&](int i) { return static_cast<uint8_t>(record[static_cast<size_t>(i)]); };
  const ScreenPoint at = ProjectPoint(View().current, byte(0), byte(1), byte(2), byte(3));
  ResetSystem();

  // Hover thing 1, carry it, give it the second entry of the list ("Revenant", type 66), drop it at (300, 200).
  std::vector<ScriptEvent> script = {MoveAt(300, at.sx, at.sy)};
  ClickOn(script, 500, at.sx, at.sy, 0);
  ClickAt(script, 1500, 1);
  // The list's rows are 10 pixels apart from y 106, so y 116 is the second name. The seal takes
  // the place of "Trash" and is not listed, which leaves "Imp of the maps" first.
  ClickOn(script, 2000, 110, 116, 0);
  ClickOn(script, 3000, 300, 200, 0);
  script.push_back(KeyAt(4000, 27));
  ProgramResult edit = RunProgram("7\n", script);
  ASSERT_EQ(edit.exitCode, 0) << edit.console;
  // At scale 4 a pixel spans 4 map units, so the expected position is worked out from the drop
  // pixel through the same view.
  const MapPoint dropped = UnprojectPoint(View().current, 300, 200);
  EXPECT_EQ(Record(1), ThingBytes({static_cast<int16_t>(dropped.x), static_cast<int16_t>(dropped.y), 90, 66, 0x0C07}));
  ExpectOnlyRecordsChanged({1});
}

// Numbers outside 1 to 32 and repeats are dropped and the rest sorted. A single ExMy marker
// empties the list, which is what keeps the episode dialogue for mixed files.
TEST(MapListTest, MarkersGiveTheMapsAndTheirLine) {
  struct Case {
    std::vector<std::string> markers;
    std::vector<int> maps;
    // Neighbouring numbers join into a range and gaps become spaces: 5, 6, 9 reads "05-06 09".
    const char* line;
  } cases[] = {
      {{"MAP01", "MAP02", "MAP03", "MAP04"}, {1, 2, 3, 4}, "01-04"},
      {{"MAP12", "MAP07"}, {7, 12}, "07 12"},
      {{"MAP05", "MAP05", "MAP06", "MAP09", "MAP00", "MAP40"}, {5, 6, 9}, "05-06 09"},
      {{"MAP01", "E1M1"}, {}, ""},
      {{"E2M3"}, {}, ""},
      {{"MAP33"}, {}, ""},
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    const std::vector<int> maps = DoomTwoMaps(c.markers);
    EXPECT_EQ(maps, c.maps);
    EXPECT_EQ(MapListText(maps), c.line);
  }
}

TEST(MapListTest, MapCodesStayClearOfTheEpisodes) {
  for (int map = 1; map <= kLastMap; ++map) {
    const int16_t code = MapLevelCode(map);
    EXPECT_TRUE(IsMapLevel(code));
    // ExMy codes are the episode's digit followed by the level's, so 11 to 49 covers E1M1 to E4M9.
    EXPECT_FALSE(code >= 11 && code <= 49);
  }
  // 0 and 33 lie just outside the maps on either side, and 39 is an episode level's code.
  EXPECT_FALSE(IsMapLevel(MapLevelCode(0)));
  EXPECT_FALSE(IsMapLevel(MapLevelCode(33)));
  EXPECT_FALSE(IsMapLevel(39));
  EXPECT_EQ(SelectLevel(View().current, MapLevelCode(1)), "MAP01");
  EXPECT_EQ(SelectLevel(View().current, MapLevelCode(32)), "MAP32");
}
}  // namespace
