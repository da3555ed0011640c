// The whole program on the scripted backend: start-up, the editing loop and
// what each edit leaves in the file, on the screen and on the console.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/catalogue.h"
#include "editor/edit_loop.h"
#include "mapview/view.h"
#include "platform/graph.h"
#include "platform/testing/faults.h"
#include "support/catalogue_file.h"
#include "support/e1m1_scene.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "wad/wad_file.h"

namespace {
using ProgramTest = E1M1SceneTest;

// Packs the five fields in the order a record stores them, so an expected record can be compared
// byte for byte with what the program wrote.
std::string RecordBytes(int16_t x, int16_t y, int16_t angle, int16_t type, int16_t flags) {
  return ThingBytes({x, y, angle, type, flags});
}

// Rows y to y + 7 of the left of the frame hold the text in colour 15 and nothing else.
bool BandHoldsOnly(int y, const std::string& text) {
  // Works by redrawing: the band is copied, blanked, given the text afresh and compared with the
  // copy, so one stray pixel in the first 200 columns fails it. The frame is left holding the
  // redrawn band, not the program's, so check anything else in those rows first. An empty text
  // asks for a blank band.
  std::vector<uint8_t> now, drawn;
  for (int row = y; row < y + 8; ++row) now.insert(now.end(), Frame[row], Frame[row] + 200);
  for (int row = y; row < y + 8; ++row) std::fill(Frame[row], Frame[row] + 200, 0);
  SetColor(White);
  OutTextXY(0, y, text);
  for (int row = y; row < y + 8; ++row) drawn.insert(drawn.end(), Frame[row], Frame[row] + 200);
  return now == drawn;
}

// Picks up the thing drawn at (column, kRow) and carries it to (x, y) by 1500 ms.
std::vector<ScriptEvent> CarriedTo(int column, int x, int y) {
  // The pick-up starts at 500 ms and the move comes at 1500, so what a caller appends must be
  // later than that. Nothing is dropped here: the thing is still being carried when the returned
  // script ends.
  std::vector<ScriptEvent> script;
  ClickOn(script, 500, column, kRow, 0);
  script.push_back(MoveAt(1500, x, y));
  return script;
}

TEST_F(ProgramTest, StartsWithTheMapTheCrossesAndThePointerOnRecordOne) {
  ProgramResult result = RunProgram("1\n1\n", {KeyAt(1000, 27)});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ScriptWindowTitle(), "Quillmap - E1M1");
  EXPECT_TRUE(CrossAt(260, kRow, 15));
  EXPECT_TRUE(CrossAt(280, kRow, 15));
  EXPECT_TRUE(CrossAt(250, kRow, 15)) << "every record is drawn, record 1 too";
  EXPECT_EQ(Session().hover.label, "Trash 0 123 fixed") << "named, and never edited";
  EXPECT_TRUE(result.console.ends_with(
      "and which Level (1-9) ? \nThank you for using Quillmap.\n\nQuillmap was written by the Quillmap developers.\n\n"))
      << result.console;
  EXPECT_EQ(folder.Read("doom.wad"), original);
  EXPECT_FALSE(GraphicsActive());
}

// Records 1 to 4 stand at columns 0 to 3 of the row: drawn and named, never picked up, retyped or switched.
TEST_F(ProgramTest, TheReservedRecordsAreNamedAsFixedAndRefuseEveryEdit) {
  // The left click at 2000 would be the drop if the click at 1000 had picked record 2 up. The
  // right click at 3000 would open the picker, and the click after it would then choose a name.
  std::vector<ScriptEvent> script{MoveAt(500, 251, kRow)};
  ClickAt(script, 1000, 0);
  script.push_back(MoveAt(1500, 300, 300));
  ClickAt(script, 2000, 0);
  script.push_back(MoveAt(2500, 252, kRow));
  ClickAt(script, 3000, 1);
  ClickOn(script, 3500, 110, 126, 0);  // "Barrel", should the list have opened
  script.push_back(MoveAt(4500, 253, kRow));
  // Each key's time follows from its character code. The latest is 'a', code 97, at 5000 + 9700 =
  // 14700 ms, so all three are timed before the move at 20000.
  for (char key : {'1', 'a', '.'}) script.push_back(KeyAt(5000 + 100 * static_cast<uint32_t>(key), key));
  script.push_back(MoveAt(20000, 251, kRow));
  script.push_back(KeyAt(20500, 27));
  ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  // Comparing the whole file also catches an edit that landed on a neighbouring record, since the
  // four stand one pixel apart.
  EXPECT_EQ(folder.Read("doom.wad"), original);
  EXPECT_EQ(Session().hover.label, "Trash 0 123 fixed");
  EXPECT_TRUE(CrossAt(251, kRow, 15) && CrossAt(252, kRow, 15) && CrossAt(253, kRow, 15));
}

TEST_F(ProgramTest, MoveAThingAndFindItAtTheNewPointOnTheNextPass) {
  std::vector<ScriptEvent> script = CarriedTo(260, 300, 200);
  ClickAt(script, 2000, 0);
  // After the drop the pointer steps one column off and back, so the label checked at the end
  // belongs to an arrival on the thing at its new point.
  script.push_back(MoveAt(2500, 301, 200));
  script.push_back(MoveAt(3000, 300, 200));
  script.push_back(KeyAt(4000, 27));
  ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  // (300, 200) unprojects to (2400 + 1556 - 2560, 984 - 1600 - 2560).
  EXPECT_EQ(Record(1), RecordBytes(1396, -3176, 90, 3001, 0x0C04));
  ExpectOnlyRecordsChanged({1});
  EXPECT_TRUE(CrossAt(300, 200, 15));
  EXPECT_FALSE(CrossAt(260, kRow, 15)) << "the old cross is erased";
  EXPECT_EQ(Session().hover.label, "Imp 90 3") << "found at its new point";
  EXPECT_EQ(Session().carry.label, "");
}

TEST_F(ProgramTest, CompletedEditsWriteExactlyTheirRecord) {
  // The record is given by its thing number, which counts from after the four reserved records.
  // Each case is a full run of the program.
  struct Case {
    const char* what;
    std::vector<ScriptEvent> script;
    int thing;
    std::string record;
  };
  std::vector<Case> cases;
  {
    std::vector<ScriptEvent> script = CarriedTo(280, 300, 200);
    // Type 9999 has no name in the catalogue, so the move must carry the type through from the
    // record itself and not look it up.
    ClickAt(script, 2000, 0);
    script.push_back(KeyAt(3000, 27));
    cases.push_back({"moving an unlisted type keeps its type and flags", script, 3, RecordBytes(1396, -3176, 270, 9999, 0x0010)});
  }
  {
    std::vector<ScriptEvent> script = CarriedTo(260, 300, 200);
    ClickAt(script, 2000, 1);
    ClickOn(script, 2500, 110, 116, 0);  // "Former human"
    // The drop point sets the position: column 310 gives 2480 + 1556 - 2560 = 1476 and row 210
    // gives 984 - 1680 - 2560 = -3256. The retype sets the three skill bits, so flags 0x0C04
    // become 0x0C07.
    ClickOn(script, 3500, 310, 210, 0);  // the pointer is back at (300, 200) first
    script.push_back(KeyAt(5000, 27));
    cases.push_back({"a retype while carrying, then the drop", script, 1, RecordBytes(1476, -3256, 90, 3004, 0x0C07)});
  }
  {
    std::vector<ScriptEvent> script = CarriedTo(260, 300, 200);
    // Press and ESC share the same millisecond and the release comes only at 2020, so the drop has
    // to be written on the press, before the loop acts on the ESC.
    script.push_back(PressAt(2000, 0));
    script.push_back(KeyAt(2000, 27));
    script.push_back(ReleaseAt(2020, 0));
    cases.push_back({"ESC in the pass of a drop still writes the drop", script, 1,
                     RecordBytes(1396, -3176, 90, 3001, 0x0C04)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the unedited file. Otherwise thing 3, moved by the first case, would
    // still differ from the original when the second allows only thing 1 to change.
    folder.Write("doom.wad", original);
    ProgramResult result = RunProgram("1\n1\n", c.script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Record(c.thing), c.record);
    ExpectOnlyRecordsChanged({c.thing});
  }
}

TEST_F(ProgramTest, RetypeInPlaceSnapsThePositionAndSetsAllSkills) {
  std::vector<ScriptEvent> script;
  ClickOn(script, 500, 270, kRow, 1);
  // The picker opens with the pointer at (320, 240); the third name is at row 2 of column 0.
  ClickOn(script, 1500, 110, 128, 0);
  script.push_back(KeyAt(3000, 27));
  ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  // One pixel covers 8 map units in this view, and a retype writes the position back from the
  // pixel. The x therefore ends 4 below MapX(20) though the thing was not moved. The low three
  // flag bits are the skills, shown as 123 in the label.
  EXPECT_EQ(Record(2), RecordBytes(MapX(20) - 4, -3000, 180, 2035, 0x0107));
  ExpectOnlyRecordsChanged({2});
  EXPECT_EQ(Session().hover.label, "Barrel 180 123");
  EXPECT_TRUE(CrossAt(270, kRow, 15)) << "the screen is put back after the picker";
  EXPECT_EQ(Frame[150][320], 0) << "the panel is gone";
}

TEST_F(ProgramTest, BothButtonsAtADropDrawThePickerBorderInColourZero) {
  // Both presses fall at 2000 ms while the imp is being carried, so the drop and the request for
  // the picker reach the program together.
  std::vector<ScriptEvent> script = CarriedTo(260, 300, 200);
  script.push_back(PressAt(2000, 0));
  script.push_back(PressAt(2000, 1));
  script.push_back(ReleaseAt(2020, 0));
  script.push_back(ReleaseAt(2100, 1));
  std::vector<ScriptEvent> rest = {MoveAt(2500, 110, 126), PressAt(3000, 0), ReleaseAt(3020, 0), KeyAt(4000, 27)};
  script.insert(script.end(), rest.begin(), rest.end());
  // Look at the border while the picker is open: the run ends in the picker.
  std::vector<ScriptEvent> openOnly(script.begin(), script.begin() + 8);
  RunProgram("1\n1\n", openOnly);
  EXPECT_EQ(Frame[100][300], 0) << "border in colour 0";
  EXPECT_EQ(Frame[101][300], 1) << "panel in colour 1";

  ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  // The record takes both the drop's point and the barrel's type, with all skills set.
  EXPECT_EQ(Record(1), RecordBytes(1396, -3176, 90, 2035, 0x0C07));
  // A plain drop empties the carry label, but after this combination it still holds the retyped
  // thing.
  EXPECT_EQ(Session().carry.label, "Barrel 90 123");
}

TEST_F(ProgramTest, EscapeWhileCarryingLeavesTheFileAsItWas) {
  std::vector<ScriptEvent> script = CarriedTo(260, 300, 200);
  script.push_back(KeyAt(2000, 27));
  ProgramResult result = RunProgram("1\n1\n", script);
  EXPECT_EQ(result.exitCode, 0);
  // Picking a thing up writes nothing to the file; only the drop does, so leaving in between must
  // not lose or shift the record.
  EXPECT_EQ(folder.Read("doom.wad"), original);
}

TEST_F(ProgramTest, ClicksOnEmptyMapWriteNothing) {
  std::vector<ScriptEvent> script;
  ClickOn(script, 500, 400, 400, 0);
  ClickAt(script, 1500, 1);
  script.push_back(KeyAt(2500, 27));
  ProgramResult result = RunProgram("1\n1\n", script);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(folder.Read("doom.wad"), original);
  EXPECT_EQ(Frame[150][320], 0) << "no picker was opened";
}

// Each present sends only what changed; after every one the presented window
// must still be, pixel for pixel, the frame with the pointer over it, scaled.
TEST_F(ProgramTest, ThePresentedWindowIsTheComposedFrameAfterEveryPresent) {
  std::vector<ScriptEvent> script;
  // Forty-one moves, one column every 10 ms from 250 to 290, take the pointer across the whole
  // row, so hover labels are drawn and erased between presents.
  for (int i = 0; i <= 40; ++i) script.push_back(MoveAt(300 + 10 * i, 250 + i, kRow));  // over the things
  ClickOn(script, 1000, 260, kRow, 0);                                                     // pick up: the carry label
  for (int i = 1; i <= 20; ++i) script.push_back(MoveAt(1500 + 10 * i, 260 + 2 * i, kRow + i));
  ClickAt(script, 2000, 1);            // the picker opens over the map
  ClickOn(script, 2500, 110, 116, 0);  // "Former human" closes it
  ClickOn(script, 3500, 310, 210, 0);  // the drop
  script.push_back(KeyAt(5000, 27));
  // Scale 1 compares pixel with pixel, while scale 3 also shows that a changed region is enlarged
  // and placed correctly. The file is written afresh for each because the run edits it.
  for (int scale : {1, 3}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    folder.Write("doom.wad", original);
    static uint8_t screen[kScreenHeight][kScreenWidth];
    int presents = 0;
    int wrong = 0;
    int withPanel = 0;
    // Runs after every present, while the program is still going, so a region left out of one
    // present is caught even if a later one repairs it.
    auto check = [&] {
      ++presents;
      // Row 100 is the picker's top border. It is not colour 0 when the right button alone opens
      // the picker, so a non-zero pixel here counts the presents made with the panel up.
      withPanel += Frame[100][320] != 0;
      // Builds the expected picture from the whole frame and the pointer, without regard to which
      // parts were sent, which makes it independent of the partial updates under test.
      ComposeScreen(screen);
      const std::vector<uint8_t>& window = PresentedWindow();
      const size_t width = size_t{kScreenWidth} * scale;
      for (size_t y = 0; y < size_t{kScreenHeight} * scale; ++y) {
        for (size_t x = 0; x < width; ++x) {
          // Each screen pixel fills a scale by scale block of the window. At scale 3, window pixel
          // x 7, y 4 must equal screen pixel x 2, y 1.
          if (window[y * width + x] != screen[y / scale][x / scale]) {
            ++wrong;
            // Leaves the whole check at the first difference, so wrong counts faulty presents and
            // not faulty pixels.
            return;
          }
        }
      }
    };
    ProgramResult result = RunProgram("1\n1\n", script, {}, ScriptOptions{.scale = scale, .afterPresent = check});
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(wrong, 0) << "of " << presents << " presents";
    // Without a lower bound the test would also pass if the hook had hardly run, since wrong would
    // then stay 0.
    EXPECT_GT(presents, 50);
    EXPECT_GT(withPanel, 0) << "the picker was presented";
    EXPECT_EQ(Record(1), RecordBytes(1476, -3256, 90, 3004, 0x0C07)) << "the round trip retyped and dropped";
  }
}

TEST_F(ProgramTest, HoverLabelShowsNamesAndErasesExactly) {
  ProgramResult result = RunProgram("1\n1\n", {MoveAt(500, 260, kRow), KeyAt(1000, 27)});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Session().hover.label, "Imp 90 3");
  // Rows 10 to 17 hold only the glyphs of the label now; "nothing" was erased exactly.
  EXPECT_TRUE(BandHoldsOnly(10, "Imp 90 3"));
}

TEST_F(ProgramTest, AKeyRedrawsTheHoverLabelWithTheNewPropertiesAtOnce) {
  ProgramResult result =
      RunProgram("1\n1\n", {MoveAt(500, 260, kRow), KeyAt(1000, '.'), KeyAt(1010, 'a'), KeyAt(1020, 27)});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Session().hover.label, "Imp 45 3 A");
  EXPECT_TRUE(BandHoldsOnly(10, "Imp 45 3 A"));
  // The first key comes at 1000 ms, so a single 100 ms pause after it would take the clock to 1100
  // at least. Staying below shows that neither key caused one.
  EXPECT_LT(VirtualNowMs(), 1100u) << "no pause: the thing under the pointer is the same";
}

TEST_F(ProgramTest, AnEditThatLeavesNoPlayerOneStartIsWrittenAndNamed) {
  // Thing 1 is the level's only player 1 start; the catalogue can give it back.
  std::vector<ThingSpec> things = kSceneThings;
  // The first four entries are the reserved records, so things[4] is the one Record(1) reads, at
  // column 260. Entry 0 is given type 2 so that it cannot count as a player 1 start.
  things[0].type = 2;
  things[4].type = 1;
  WadBuilder wad;
  AddLevel(wad, "E1M1", things, kSceneLinedefs, kSceneVertices);
  // The fixture's copy has to follow the new file, because the record checks below compare against
  // original.
  original = wad.WriteTo(folder);
  std::vector<CatalogueEntry> entries = kSceneEntries;
  // The new name is listed after the barrel, one row further down the picker, so it is clicked at
  // y 138 where the barrel is clicked at 128.
  entries.push_back({1, 0, "Player 1 start"});
  folder.Write("editor.dat", SealedCatalogue(entries));
  const std::string warning = "NO PLAYER 1 START ON THIS LEVEL !!!\n";

  struct Case {
    const char* what;
    bool givenBack;
  } cases[] = {{"retyped into a barrel", false}, {"retyped into a barrel, then back", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("doom.wad", original);
    std::vector<ScriptEvent> script;
    ClickOn(script, 500, 260, kRow, 1);
    ClickOn(script, 1500, 110, 128, 0);  // "Barrel"
    if (c.givenBack) {
      ClickOn(script, 2500, 260, kRow, 1);
      ClickOn(script, 3500, 110, 138, 0);  // "Player 1 start"
    }
    // Look at the screen before ESC.
    RunProgram("1\n1\n", script);
    // The x is the same after one retype or two: the first snaps it to its pixel, and the same
    // pixel gives the same map point again.
    EXPECT_EQ(Record(1), ThingBytes({static_cast<int16_t>(MapX(10) - 4), -3000, 90, static_cast<int16_t>(c.givenBack ? 1 : 2035), 0x0C07}));
    ExpectOnlyRecordsChanged({1});
    EXPECT_TRUE(BandHoldsOnly(20, c.givenBack ? "" : "no player 1 start"));

    folder.Write("doom.wad", original);
    script.push_back(KeyAt(5000, 27));
    ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    // Compares two truths: the warning must be printed when the start is gone and must be absent
    // when it was given back.
    EXPECT_EQ(result.console.find(warning) != std::string::npos, !c.givenBack) << result.console;
    EXPECT_TRUE(result.console.ends_with("Quillmap was written by the Quillmap developers.\n\n"));
  }
}

TEST_F(ProgramTest, HoverPausesOnlyWhenTheNameChanges) {
  // From one imp to another imp: no pause; onto empty map: a 100 ms pause.
  std::vector<ThingSpec> things = kSceneThings;
  // MapX(n) lies at column 250 + n, so this second imp stands at column 290. It has other flags
  // and another angle than the first, yet the name is the same.
  things.push_back({MapX(40), -3000, 0, 3001, 7});
  WadBuilder wad;
  AddLevel(wad, "E1M1", things, kSceneLinedefs, kSceneVertices);
  wad.WriteTo(folder);
  ProgramResult first = RunProgram("1\n1\n", {MoveAt(500, 260, kRow), MoveAt(1000, 290, kRow), KeyAt(1050, 27)});
  // The clock is read between the runs, before the second one moves it.
  uint32_t sameName = VirtualNowMs();
  ProgramResult second = RunProgram("1\n1\n", {MoveAt(500, 260, kRow), MoveAt(1000, 400, 400), KeyAt(1050, 27)});
  uint32_t newName = VirtualNowMs();
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(second.exitCode, 0);
  // The ESC at 1050 is read at once after the same name, only after the pause for a new one.
  EXPECT_LT(sameName, 1100u);
  // The pointer reaches empty map at 1000 ms and the pause lasts 100 ms, so the ESC waiting since
  // 1050 cannot be acted on before 1100.
  EXPECT_GE(newName, 1100u);
}

TEST_F(ProgramTest, AQuickClickIsPickedUpUnderTheWindowsReleaseRule) {
  // The pointer comes onto the imp at 500: its name is shown after a 100 ms pause.
  struct Case {
    const char* what;
    uint32_t pressMs, releaseMs;
    bool windowReleases;
    bool pickedUp;
  } cases[] = {
      {"press and release in the hover pause", 520, 540, true, true},
      {"the same, released at once as no window does", 520, 540, false, false},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Press and release in one poll, at each of the eight polls of a pass.
  for (uint32_t ms = 1000; ms < 1008; ++ms) all.push_back({"press and release together", ms, ms, true, true});
  for (const Case& c : all) {
    SCOPED_TRACE(testing::Message() << c.what << " at " << c.pressMs);
    std::vector<ScriptEvent> script = {MoveAt(500, 260, kRow), PressAt(c.pressMs, 0), ReleaseAt(c.releaseMs, 0),
                                       KeyAt(2000, 27)};
    ProgramResult result = RunProgram("1\n1\n", script, {}, ScriptOptions{.windowReleases = c.windowReleases});
    EXPECT_EQ(result.exitCode, 0) << result.console;
    // ESC comes while the imp is still being carried, so a label left in the carry state is the
    // proof that the click was taken.
    EXPECT_EQ(Session().carry.label, c.pickedUp ? "Imp 90 3" : "");
  }
}

TEST_F(ProgramTest, ClosingTheWindowActsAsEscape) {
  ProgramResult result = RunProgram("1\n1\n", {CloseAt(1000)});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.console.find("Thank you for using Quillmap."), std::string::npos);
}

TEST_F(ProgramTest, ACatalogueWithNoNameOpensNoPicker) {
  folder.Write("editor.dat", SealedCatalogue({}));
  std::vector<ScriptEvent> script;
  ClickOn(script, 500, 260, kRow, 1);
  script.push_back(KeyAt(2000, 27));
  ProgramResult result = RunProgram("1\n1\n", script);
  EXPECT_EQ(result.exitCode, 0);
  // The ESC ended the run before the script ran out. An open picker would have kept the program
  // waiting for a choice.
  EXPECT_FALSE(result.scriptExhausted);
  EXPECT_EQ(folder.Read("doom.wad"), original);
}

TEST_F(ProgramTest, NoMemoryForTheScreenSaveIsError203AfterLeavingGraphics) {
  // The second of the picker's three blocks cannot be had.
  std::vector<ScriptEvent> script = {MoveAt(500, 260, kRow), PressAt(1000, 1), KeyAt(2000, 27)};
  InjectMemoryFault(2);
  ProgramResult result = RunProgram("1\n1\n", script);
  // Zero turns the fault off again. Left set, it could strike an allocation in a later test.
  InjectMemoryFault(0);
  EXPECT_EQ(result.exitCode, 203);
  EXPECT_NE(result.console.find("Runtime error 203 at catalogue/picker.cpp:"), std::string::npos) << result.console;
  EXPECT_FALSE(GraphicsActive()) << "the window is closed before the report";
  EXPECT_EQ(folder.Read("doom.wad"), original);
}

TEST_F(ProgramTest, StartUpMessagesAndOrder) {
  const std::string banner =
      "\nQuillmap V1.3\nWritten by the Quillmap developers\nReport faults at the Quillmap issue tracker\n\n\n";
  const std::string usage =
      "Use a mouse to control the pointer\nTo get or drop items,press the LEFT button !\n"
      "To change an item press the RIGHT one !\nTo QUIT press ESC\nHave fun....\n\n"
      "F1, h or ? in the window lists every key and button; man quillmap tells the rest.\n"
      "QUILLMAP_WAD=FILE quillmap opens FILE, an IWAD or a PWAD, instead of doom.wad.\n\n";
  // The order of the checks shows in the refusals: with both files missing only the catalogue is
  // named, and a missing game file is reported even when -h is given. The usage text comes before
  // the display is looked at.
  struct Case {
    const char* name;
    bool catalogue, wad;
    std::vector<std::string> arguments;
    std::string displayRefusal;
    int exitCode;
    std::string console;
  } cases[] = {
      {"catalogue first", false, false, {}, "", kExitFailed, "EDITOR.DAT NOT FOUND !!!\n"},
      {"game file missing", true, false, {"-h"}, "", kExitFailed, "DOOM.WAD NOT FOUND !!!\n"},
      {"usage", true, true, {"-h"}, "", 0, banner + usage},
      {"usage needs no display", true, true, {"-h"}, "no display is set", 0, banner + usage},
      {"no display: one line, no question", true, true, {}, "no display is set", 1,
       banner + "Quillmap needs a graphical desktop, but no display is set. Start it from a terminal on the desktop, "
                "or set DISPLAY to its display (for example DISPLAY=:0).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder holds just the files the case names. They are written in capitals here and in
    // lower case elsewhere, so both spellings have to be found.
    TempFolder other;
    if (c.catalogue) other.Write("EDITOR.DAT", SealedCatalogue(kSceneEntries));
    if (c.wad) other.Write("DOOM.WAD", original);
    // The answers would open a level, were they asked for.
    ProgramResult result = RunProgram("1\n1\n", {KeyAt(1000, 27)}, c.arguments, {.displayRefusal = c.displayRefusal});
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.console, c.console);
    EXPECT_FALSE(ScriptWindowOpen());
    if (c.wad) {
      EXPECT_EQ(other.Read("DOOM.WAD"), original);
    }
  }
}

TEST_F(ProgramTest, AFailureInGraphicsModeLeavesGraphicsThenReports) {
  // THINGS names 60 bytes from the file's last 20, after the directory: the drawing pass reads its six records past the end.
  auto build = [](int32_t thingsAt) {
    WadBuilder wad;
    wad.RawEntry(0, 0, "E1M1").RawEntry(thingsAt, 60, "THINGS").RawEntry(0, 14, "LINEDEFS");
    wad.RawEntry(12, 8, "VERTEXES").RawEntry(20, 0, "END").Trailer(std::string(20, 't'));
    return wad.Build();
  };
  std::string bytes = build(0);
  // The offset is where the 20-byte trailer begins. It covers the first two 10-byte records, and
  // the third already lies beyond the end of the file.
  bytes = build(static_cast<int32_t>(bytes.size()) - 20);
  folder.Write("doom.wad", bytes);
  ProgramResult result = RunProgram("1\n1\n", {KeyAt(1000, 27)});
  EXPECT_EQ(result.exitCode, 100) << result.console;
  EXPECT_FALSE(GraphicsActive());
  EXPECT_NE(result.console.find("and which Level (1-9) ? \nRuntime error 100 at wad/records.cpp:"), std::string::npos)
      << result.console;
  EXPECT_EQ(folder.Read("doom.wad"), bytes);
}
TEST_F(ProgramTest, OnFreedoomE1M1AThingOffTheTablesViewIsHoveredMovedAndRetyped) {
  if (!std::filesystem::exists(QUILLMAP_FREEDOOM_WAD)) GTEST_SKIP() << QUILLMAP_FREEDOOM_WAD << " is not installed";
  original = ReadFileBytes(QUILLMAP_FREEDOOM_WAD);
  folder.Write("editor.dat", ReadFileBytes(std::string(QUILLMAP_DATA_DIR) + "/EDITOR.DAT"));
  folder.Write("doom.wad", original);
  // Directly after the 12-byte WAD header. The value is needed before a level is opened, because
  // OriginalRecord uses it, and it is checked against the opened level further down.
  thingsStart = 12;  // E1M1's THINGS lump in freedoom1.wad
  // Thing 4, a box of bullets at (2240, 1056), angle 315, flags 23: far above the table's view of
  // E1M1, and at (422, 208) in the fitted one.
  ASSERT_EQ(OriginalRecord(4), RecordBytes(2240, 1056, 315, 2048, 23));
  SelectLevel(View().current, 11);
  const std::string record = OriginalRecord(4);
  // Goes through uint8_t because char may be signed: x 2240 is 0x08C0, and its low byte 0xC0 would
  // otherwise turn negative.
  const auto byte = [&](int i) { return static_cast<uint8_t>(record[static_cast<size_t>(i)]); };
  EXPECT_LT(ProjectPoint(View().current, byte(0), byte(1), byte(2), byte(3)).sy, 0) << "off screen under the table's view";

  ProgramResult hover = RunProgram("1\n1\n", {MoveAt(500, 422, 208), KeyAt(1000, 27)});
  ASSERT_EQ(hover.exitCode, 0) << hover.console;
  ASSERT_EQ(Level().lumps.things.start, thingsStart);
  EXPECT_EQ(Session().hover.label, "Box of bullets 315 123 M");
  EXPECT_TRUE(CrossAt(422, 208, 15));

  std::vector<ScriptEvent> script;
  ClickOn(script, 500, 422, 208, 0);   // pick it up
  ClickOn(script, 1500, 500, 300, 0);  // drop it on empty map
  ClickAt(script, 2500, 1);            // retype it where it stands
  // Flags 23 are the three skills plus 16, the M in the label. The retype leaves 7, so the M is
  // gone from the label checked at the end.
  ClickOn(script, 3000, 110, 190, 0);  // the ninth entry
  script.push_back(KeyAt(4500, 27));
  ProgramResult edit = RunProgram("1\n1\n", script);
  ASSERT_EQ(edit.exitCode, 0) << edit.console;
  // Confirms that the row clicked holds the imp, so a catalogue in another order fails here and
  // not as a puzzling difference in the record's bytes.
  ASSERT_EQ(Catalogue().entries[9].name, "Imp");
  // (500, 300) unprojects to (4000 + 1424 - 2560, 5280 - 2400 - 2560); Imp is type 3001.
  EXPECT_EQ(Record(4), std::string("\x30\x0B\x40\x01\x3B\x01\xB9\x0B\x07\x00", 10));
  ExpectOnlyRecordsChanged({4});
  EXPECT_EQ(Session().hover.label, "Imp 315 123");
  EXPECT_TRUE(CrossAt(500, 300, 15));
  EXPECT_FALSE(CrossAt(422, 208, 15));
}
}  // namespace

namespace {
// The file holds E1M1 and perhaps E4M1: the zones listed are those it holds.
TEST_F(ProgramTest, TheFourthEpisodeIsOfferedOnlyWhenTheDirectoryHoldsE4M1) {
  const std::string list = "1 - Knee deep in the Dead\n";
  const struct {
    const char* what;
    bool withE4M1;
    const char* answers;
    const char* title;
  } cases[] = {
      {"without E4M1, 4 is refused", false, "4\n1\n1\n", "Quillmap - E1M1"},
      {"with E4M1, 4 opens it", true, "4\n1\n", "Quillmap - E4M1"},
      {"with E4M1, the other episodes stay", true, "1\n1\n", "Quillmap - E1M1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WadBuilder wad;
    AddLevel(wad, "E1M1", kSceneThings, kSceneLinedefs, kSceneVertices);
    if (c.withE4M1) AddLevel(wad, "E4M1", kSceneThings, kSceneLinedefs, kSceneVertices);
    const std::string bytes = wad.WriteTo(folder);
    // In the first case the 4 is refused and the question asked again, so the answers carry an
    // extra 1 for the episode before the 1 for the level.
    ProgramResult result = RunProgram(c.answers, {KeyAt(1000, 27)});
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(ScriptWindowTitle(), c.title);
    const std::string fourth = "1 - Knee deep in the Dead\n4 - Thy Flesh Consumed\n\nEnter which Zone ? ";
    // The prompt must follow straight after the last listed zone. Matching the list and the prompt
    // as one string therefore also shows that no further episode was offered.
    EXPECT_NE(result.console.find(c.withE4M1 ? fourth : list + "\nEnter which Zone ? "), std::string::npos)
        << result.console;
    EXPECT_EQ(folder.Read("doom.wad"), bytes);
    ResetSystem();
  }
}

TEST_F(ProgramTest, OnFreedoomE4M1AThingIsMovedWithItsExactRecord) {
  if (!std::filesystem::exists(QUILLMAP_FREEDOOM_WAD)) GTEST_SKIP() << QUILLMAP_FREEDOOM_WAD << " is not installed";
  original = ReadFileBytes(QUILLMAP_FREEDOOM_WAD);
  folder.Write("editor.dat", ReadFileBytes(std::string(QUILLMAP_DATA_DIR) + "/EDITOR.DAT"));
  folder.Write("doom.wad", original);

  // A first run without edits opens the level to learn where its things start and which view was
  // fitted. Both are needed to aim the clicks of the second run.
  ProgramResult look = RunProgram("4\n1\n", {KeyAt(1000, 27)});
  ASSERT_EQ(look.exitCode, 0) << look.console;
  EXPECT_EQ(ScriptWindowTitle(), "Quillmap - E4M1");
  // Must be set before OriginalRecord is called, which would otherwise read at the offset of the
  // fixture's own scene.
  thingsStart = Level().lumps.things.start;
  const std::string record = OriginalRecord(1);
  const auto byte = [&](int i) { return static_cast<uint8_t>(record[static_cast<size_t>(i)]); };
  const ScreenPoint at = ProjectPoint(View().current, byte(0), byte(1), byte(2), byte(3));
  // Thing 1, an imp at (1760, -224), angle 135, flags 7; E4M1 has no table row, so it is fitted.
  ASSERT_EQ(record, RecordBytes(1760, -224, 135, 3001, 7));
  // Twelve map units a pixel: column 300 is 3600 in the arithmetic below, where the scene's view
  // at scale 8 gives 2400.
  EXPECT_EQ(View().current.scale, 12);
  ResetSystem();

  std::vector<ScriptEvent> script;
  ClickOn(script, 500, at.sx, at.sy, 0);   // pick it up
  ClickOn(script, 1500, 300, 200, 0);      // drop it on empty map
  script.push_back(KeyAt(2500, 27));
  ProgramResult edit = RunProgram("4\n1\n", script);
  ASSERT_EQ(edit.exitCode, 0) << edit.console;
  // (300, 200) unprojects to (3600 - 316 - 2560, 6128 - 2400 - 2560).
  EXPECT_EQ(Record(1), std::string("\xD4\x02\x90\x04\x87\x00\xB9\x0B\x07\x00", 10));
  ExpectOnlyRecordsChanged({1});
}
}  // namespace

namespace {
TEST_F(ProgramTest, AHugeDirectoryCountInAHugeSparseFileEndsOrOpens) {
  // 2 GiB, the largest count of entries, holes after what is written.
  constexpr uintmax_t kFileBytes = uintmax_t{1} << 31;
  struct Case {
    const char* what;
    bool level;  // the scene's E1M1 first, its directory then running on through the hole
    int exitCode;
  } cases[] = {
      {"nothing but the header", false, 100},
      {"a real level first", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bare header has its directory at offset 12, right behind itself, so every entry is read
    // from the hole as zeros until the file ends.
    std::string bytes = c.level ? original : "IWAD" + Le32(0) + Le32(12);
    // Bytes 4 to 7 of a WAD header hold the number of entries. At 16 bytes each, INT32_MAX of them
    // need about 32 GiB, far more than the file has, so neither the count nor a size worked out
    // from it can be taken at its word.
    bytes.replace(4, 4, Le32(INT32_MAX));
    folder.Write("doom.wad", bytes);
    // Extends the file with zeros, which a file system with sparse files keeps without using disk
    // space for them.
    std::filesystem::resize_file(folder.File("doom.wad"), kFileBytes);
    ProgramResult result = RunProgram("1\n1\n", {KeyAt(1000, 27)});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.console;
    if (c.level) {
      // The level's entries come first in the directory, so they are found although the count runs
      // on past the end of the file.
      EXPECT_TRUE(CrossAt(260, kRow, 15)) << "thing 1 is drawn";
    } else {
      EXPECT_NE(result.console.find("Runtime error 100 at "), std::string::npos) << result.console;
    }
    std::filesystem::remove(folder.File("doom.wad"));
  }
}
}  // namespace
