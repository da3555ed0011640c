// Undo and redo on the E1M1 scene: the bytes of the file after each step, the
// check that no other writer's change is undone, the journal across runs, and
// journals that cannot be kept or are damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "editor/edit_loop.h"
#include "platform/crt.h"
#include "platform/testing/faults.h"
#include "platform/testing/script_backend.h"
#include "platform/testing/owners.h"
#include "support/file_bytes.h"
#include "support/e1m1_scene.h"
#include "support/edit_steps.h"
#include "support/program_run.h"
#include "support/wad_builder.h"
#include "history/journal.h"

namespace {
using Records = std::vector<std::pair<int, std::string>>;

// Things 1, 2 and 3 as a move to (x, y) leaves them; thing 2 retyped in place to
// a barrel, and turned by a property key (then with ambush too).
std::string Thing1At(int x, int y) { return ThingBytes({UnprojectedX(x), UnprojectedY(y), 90, 3001, 0x0C04}); }
// A move changes x and y alone; angle, type and flags are those the scene gives thing 2.
std::string Thing2At(int x, int y) { return ThingBytes({UnprojectedX(x), UnprojectedY(y), 180, 3004, 0x0102}); }
std::string Thing3At(int x, int y) { return ThingBytes({UnprojectedX(x), UnprojectedY(y), 270, 9999, 0x0010}); }
// The position is what the pointer's pixel unprojects to. The flags go from 0x0102 to 0x0107: a
// retype sets all three skill bits and keeps the high byte, which the hover label shows as 123 in
// place of 2.
const std::string kBarrel2 = ThingBytes({UnprojectedX(270), UnprojectedY(kRow), 180, 2035, 0x0107});
// A property key leaves the position as the scene has it, so x is MapX(20) here and not an
// unprojected pixel; one turn takes the angle from 180 to 225.
const std::string kTurned2 = ThingBytes({MapX(20), -3000, 225, 3004, 0x0102});
// Ambush is the bit 8 of the flags: 0x0102 becomes 0x010A, and the label gains an A.
const std::string kTurnedAmbush2 = ThingBytes({MapX(20), -3000, 225, 3004, 0x010A});
// What another program wrote into thing 1.
const std::string kOtherWriters1 = ThingBytes({MapX(12), -3000, 90, 3001, 0x0C04});

// Each test plays scripted steps through the whole program and then compares the game file on
// disk. Run may be called several times in one test: the file and the journal stay between the
// calls, which is how undo across runs is tested, and StartAfresh clears both.
class UndoTest : public E1M1SceneTest {
 protected:
  void TearDown() override {
    // A test that stops early would otherwise leave its write fault set for the tests after it.
    InjectStateWriteFault(0, 0);
    E1M1SceneTest::TearDown();
  }

  // The console answers open the game file and its first level; a test that wants the second level
  // calls RunProgram itself with 2 as the second answer.
  ProgramResult Run(const std::vector<Adds>& steps) {
    ProgramResult result = RunProgram("1\n1\n", ScriptOf(steps));
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_FALSE(result.scriptExhausted);
    return result;
  }
  // Builds the expected file from the original and the listed records and compares all of it, so a
  // stray change anywhere fails; an empty list means the original, byte for byte. EXPECT_TRUE on
  // the comparison keeps gtest from printing two whole files when they differ.
  void ExpectFile(const Records& records) const {
    EXPECT_TRUE(folder.Read("doom.wad") == [&] {
      std::string bytes = original;
      for (const auto& [n, record] : records) {
        bytes.replace(static_cast<size_t>(ThingRecordOffset(thingsStart, n)), 10, record);
      }
      return bytes;
    }()) << "the file is not the original with exactly these records";
  }
  // Both must go together: a journal left from the case before would offer its edits to this one's
  // undo.
  void StartAfresh() const {
    folder.Write("doom.wad", original);
    std::filesystem::remove_all(folder.JournalFolder());
  }
  // Takes the first file with this extension, in whatever order the folder lists them, so a test
  // must keep no more than one there. A journal renamed to end in .saved is passed over. Without a
  // journal the result is empty.
  std::string JournalPath() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder.JournalFolder())) {
      if (entry.path().extension() == ".journal") return entry.path().string();
    }
    return {};
  }
};

// Only the file at the end of a run is compared, so each step gets a run of its own that starts
// afresh and replays the steps up to it. The first sequence has seven steps and so takes seven
// runs, the third of which makes both moves and one undo.
TEST_F(UndoTest, EachStepOfASequenceLeavesExactlyTheseRecords) {
  struct Step {
    const char* what;
    Adds add;
    Records file;
    // Left null where the label is of no interest to the step.
    const char* hover = nullptr;  // checked when given
  };
  struct Sequence {
    const char* what;
    std::vector<Step> steps;
  } sequences[] = {
      {"moves with undos and redos",
       {
           {"move thing 1", Move(260, 300, 200), {{1, Thing1At(300, 200)}}},
           {"move thing 2", Move(270, 320, 220), {{1, Thing1At(300, 200)}, {2, Thing2At(320, 220)}}},
           {"u", Key('u'), {{1, Thing1At(300, 200)}}, "undid move of Former human"},
           {"u", Key('u'), {}},
           {"r", Key('r'), {{1, Thing1At(300, 200)}}},
           {"Ctrl+Y", Key(25), {{1, Thing1At(300, 200)}, {2, Thing2At(320, 220)}}},
           {"Ctrl+Z", Key(26), {{1, Thing1At(300, 200)}}},
       }},
      {"a retype, and a new edit that drops the redo step",
       {
           {"retype thing 2", RetypeToBarrel(270), {{2, kBarrel2}}, "Barrel 180 123"},
           {"move thing 1", Move(260, 300, 200), {{1, Thing1At(300, 200)}, {2, kBarrel2}}},
           {"u", Key('u'), {{2, kBarrel2}}},
           {"move thing 3", Move(280, 340, 240), {{2, kBarrel2}, {3, Thing3At(340, 240)}}},
           {"r: the move of thing 1 is gone", Key('r'), {{2, kBarrel2}, {3, Thing3At(340, 240)}}, "nothing to redo"},
           {"u", Key('u'), {{2, kBarrel2}}},
           {"pointer on thing 2", PointerTo(270, kRow), {{2, kBarrel2}}, "Barrel 180 123"},
           {"u: the notice names the type the record holds", Key('u'), {}, "undid retype of Former human"},
           {"u: nothing left", Key('u'), {}, "nothing to undo"},
       }},
      {"property keys on the thing under the pointer",
       {
           {"pointer on thing 2", PointerTo(270, kRow), {}, "Former human 180 2"},
           {"turned", Key(','), {{2, kTurned2}}, "Former human 225 2"},
           {"ambush", Key('a'), {{2, kTurnedAmbush2}}, "Former human 225 2 A"},
           {"u", Key('u'), {{2, kTurned2}}, "undid ambush of Former human"},
           {"u", Key('u'), {}, "undid turn of Former human"},
           {"r", Key('r'), {{2, kTurned2}}, "redid turn of Former human"},
       }},
  };
  for (const Sequence& sequence : sequences) {
    for (size_t last = 0; last < sequence.steps.size(); ++last) {
      const Step& step = sequence.steps[last];
      SCOPED_TRACE(std::string(sequence.what) + ", step " + std::to_string(last + 1) + ": " + step.what);
      StartAfresh();
      std::vector<Adds> adds;
      for (size_t i = 0; i <= last; ++i) adds.push_back(sequence.steps[i].add);
      Run(adds);
      ExpectFile(step.file);
      if (step.hover != nullptr) {
        EXPECT_EQ(Session().hover.label, step.hover);
      }
    }
  }
}

// Two moves, two undos and one redo leave thing 1 moved and thing 2 at home, so a redone cross, a
// restored one and two erased places are all seen in one run. Colour 15 is looked for where a
// cross must stand, 0 where it must be gone.
TEST_F(UndoTest, TheScreenFollowsAnUndo) {
  Run({Move(260, 300, 200), Move(270, 320, 220), Key('u'), Key('u'), Key('r')});
  EXPECT_TRUE(CrossAt(300, 200, 15)) << "redone";
  EXPECT_TRUE(CrossAt(270, kRow, 15)) << "back at its old place";
  EXPECT_TRUE(CrossAt(320, 220, 0)) << "erased where the undo took it from";
  EXPECT_TRUE(CrossAt(260, kRow, 0));
}

TEST_F(UndoTest, UWhileCarryingCancelsTheCarry) {
  struct Case {
    const char* what;
    // Edits made before the carry starts; the u pressed while carrying must leave them in the
    // file.
    std::vector<Adds> before;
    Records file;
  } cases[] = {
      {"nothing done before", {}, {}},
      {"after a move of thing 2", {Move(270, 320, 220)}, {{2, Thing2At(320, 220)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    std::vector<Adds> steps = c.before;
    // A click picks thing 1 up, the pointer carries it to (300, 200), and u comes half a second
    // later. The last click would have dropped it there, so an unchanged record shows that the
    // carry had ended.
    steps.push_back([](std::vector<ScriptEvent>& script, uint32_t at) {
      ClickOn(script, at, 260, kRow, 0);
      script.push_back(MoveAt(at + 1000, 300, 200));
      script.push_back(KeyAt(at + 1500, 'u'));
      ClickAt(script, at + 2000, 0);  // on empty map: no drop any more
    });
    Run(steps);
    ExpectFile(c.file);
    EXPECT_FALSE(Session().carry.carrying);
    EXPECT_EQ(Session().carry.label, "");
    EXPECT_TRUE(CrossAt(260, kRow, 15)) << "the cross is back at its old place";
    EXPECT_TRUE(CrossAt(300, 200, 0));
    // The cancel was no edit: the next u takes back what came before it.
    steps.push_back(Key('u'));
    // The steps hold the earlier edits as well and are played again from the start, so the file
    // and journal must be those of the beginning.
    StartAfresh();
    Run(steps);
    ExpectFile({});
  }
}

// A step goes through only while the record holds the bytes the journal expects: what the edit
// left for an undo, what it found for a redo. The other writer puts thing 1 at MapX(12), which is
// neither, so its record must survive both.
TEST_F(UndoTest, ARecordChangedByAnotherWriterIsNotUndoneNorRedone) {
  struct Case {
    const char* what;
    std::vector<Adds> first;
    Adds step;
  } cases[] = {
      {"undo of a move", {Move(260, 300, 200)}, Key('u')},
      {"redo of an undone move", {Move(260, 300, 200), Key('u')}, Key('r')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reads the file anew at the moment it is called, so the program's own edits made by then stay
    // in it and only thing 1 is overwritten.
    const auto otherWriter = [&] {
      std::string changed = folder.Read("doom.wad");
      changed.replace(static_cast<size_t>(ThingRecordOffset(thingsStart, 1)), 10, kOtherWriters1);
      folder.Write("doom.wad", changed);
    };
    // In the same run: the other program writes while Quillmap waits.
    StartAfresh();
    std::vector<Adds> sameRun = c.first;
    sameRun.push_back([&](std::vector<ScriptEvent>& script, uint32_t at) { script.push_back(CallAt(at, otherWriter)); });
    // The pointer goes to empty map first, so the label read at the end is the notice and not that
    // of a thing under the pointer.
    sameRun.push_back(PointerTo(400, 400));
    sameRun.push_back(c.step);
    Run(sameRun);
    EXPECT_EQ(Session().hover.label, "changed elsewhere");
    ExpectFile({{1, kOtherWriters1}});
    // Between two runs.
    StartAfresh();
    // The second run knows the step only from the journal on disk, so the check must also work on
    // a file changed while the program was closed.
    Run(c.first);
    otherWriter();
    Run({PointerTo(400, 400), c.step});
    EXPECT_EQ(Session().hover.label, "changed elsewhere");
    ExpectFile({{1, kOtherWriters1}});
    // The notice stays until the pointer moves; the step stays refused.
    Run({PointerTo(400, 400), c.step, PointerTo(270, kRow), c.step});
    EXPECT_EQ(Session().hover.label, "changed elsewhere");
    ExpectFile({{1, kOtherWriters1}});
    // Without a step after the last pointer move, the notice has given way to the label of thing
    // 2.
    Run({PointerTo(400, 400), c.step, PointerTo(270, kRow)});
    EXPECT_EQ(Session().hover.label, "Former human 180 2");
  }
}

// The third run undoes two edits made in the first, reaching past the second run's own undone
// move. The three redos in the fourth run then bring back that move of thing 3 too, so what was
// undone is kept across runs as well.
TEST_F(UndoTest, UndoAndRedoReachBackOverEarlierRuns) {
  Run({Move(260, 300, 200), RetypeToBarrel(270)});
  Run({Move(280, 340, 240), Key('u')});
  ExpectFile({{1, Thing1At(300, 200)}, {2, kBarrel2}});
  Run({Key('u'), Key('u')});
  EXPECT_TRUE(folder.Read("doom.wad") == original) << "the first file, byte for byte";
  Run({Key('r'), Key('r'), Key('r')});
  ExpectFile({{1, Thing1At(300, 200)}, {2, kBarrel2}, {3, Thing3At(340, 240)}});
}

TEST_F(UndoTest, AJournalThatCannotBeKeptLeavesUndoToTheRun) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"the journal folder is a file", [&] {
         // The parent folder has to exist before a plain file can be put where the journal folder
         // would go.
         std::filesystem::create_directories(std::filesystem::path(folder.JournalFolder()).parent_path());
         std::ofstream(folder.JournalFolder()) << "not a folder";
       }},
      {"the first edit's journal write fails", [] { InjectStateWriteFault(2, ENOSPC); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    c.spoil();
    // Undo still works from memory here: u takes back the second move and leaves the first.
    ProgramResult result = Run({Move(260, 300, 200), Move(270, 320, 220), Key('u')});
    // The fault is lifted before the next run, so that run finds nothing to undo because nothing
    // was kept, not because writing fails again.
    InjectStateWriteFault(0, 0);
    ExpectFile({{1, Thing1At(300, 200)}});
    const std::string notice = "UNDO JOURNAL NOT SAVED, UNDO COVERED THIS RUN ONLY (";
    // The second search starts one byte after the first hit, so it finds only a repeat of the
    // notice.
    const size_t at = result.console.find(notice);
    EXPECT_NE(at, std::string::npos) << result.console;
    EXPECT_EQ(result.console.find(notice, at + 1), std::string::npos) << "said once";
    EXPECT_TRUE(result.console.ends_with("Quillmap was written by the Quillmap developers.\n\n"));
    // Nothing of that run is undone by the next.
    Run({Key('u')});
    EXPECT_EQ(Session().hover.label, "nothing to undo");
    ExpectFile({{1, Thing1At(300, 200)}});
  }
}

// Damage may cost undo steps but must not write wrong bytes. With the second entry cut short, only
// the first move can be undone and thing 2 stays moved; with a journal that belongs to another
// file, both moves stay.
TEST_F(UndoTest, ADamagedJournalUndoesNothingWrong) {
  struct Case {
    const char* what;
    std::function<void(const std::string& journal)> damage;
    Records file;  // after two moves, the damage, and two undos
  } cases[] = {
      {"cut in the middle of the second edit's entry",
       [](const std::string& journal) { std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - 12); },
       {{2, Thing2At(320, 220)}}},
      // As a crash leaves it: the entry is on disk, the record was never written.
      {"the second edit's record still holds its old bytes",
       [&](const std::string&) {
         // Puts the old bytes of thing 2 back while the journal still lists its move. The first
         // move must still be undone, so the file ends as the original.
         std::string bytes = folder.Read("doom.wad");
         bytes.replace(static_cast<size_t>(ThingRecordOffset(thingsStart, 2)), 10, OriginalRecord(2));
         folder.Write("doom.wad", bytes);
       },
       {}},
      {"the journal of another game file",
       [&](const std::string& journal) {
         // At this point the other journal ends in .saved, so this finds the same path as journal.
         // It has to be asked for before the file is removed.
         const std::string other = JournalPath();
         std::filesystem::remove(journal);
         // The foreign journal takes the name this game file's journal had, so the name fits and
         // only the content tells that it belongs to a different path.
         std::filesystem::copy_file(other + ".saved", journal);
       },
       {{1, Thing1At(300, 200)}, {2, Thing2At(320, 220)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    // The other game file's journal: a file that held the same edits under another name.
    std::filesystem::create_directory(folder.File("other"));
    folder.Write("other/doom.wad", original);
    folder.Write("other/editor.dat", folder.Read("editor.dat"));
    // The program works on the game file of the current folder, so changing folders makes the same
    // two moves happen to the other copy.
    std::filesystem::current_path(folder.File("other"));
    Run({Move(260, 300, 200), Move(270, 320, 220)});
    std::filesystem::current_path(folder.path());
    // The other copy's journal is the only one so far, so JournalPath finds it; the rename then
    // hides it, and the next call finds the journal of the main file.
    const std::string otherJournal = JournalPath();
    std::filesystem::rename(otherJournal, otherJournal + ".saved");
    std::filesystem::remove_all(folder.File("other"));

    Run({Move(260, 300, 200), Move(270, 320, 220)});
    const std::string journal = JournalPath();
    ASSERT_FALSE(journal.empty());
    // Every case gets the foreign journal beside its own, though only the last one uses it; both
    // copies are removed again before the final run.
    std::filesystem::copy_file(otherJournal + ".saved", journal + ".saved");
    c.damage(journal);
    std::filesystem::remove(journal + ".saved");
    std::filesystem::remove(otherJournal + ".saved");
    Run({PointerTo(400, 400), Key('u'), Key('u')});
    ExpectFile(c.file);
  }
}
}  // namespace

namespace {
// The two levels have the same things at different places in the file, so an undo applied by thing
// number alone would hit the wrong record. The step is refused while E1M2 is open, with the level
// it belongs to named in the notice.
TEST_F(UndoTest, AnEditOfAnotherLevelIsLeftForThatLevel) {
  WadBuilder wad;
  AddLevel(wad, "E1M1", kSceneThings, kSceneLinedefs, kSceneVertices);
  AddLevel(wad, "E1M2", kSceneThings, kSceneLinedefs, kSceneVertices);
  const std::string twoLevels = wad.WriteTo(folder);
  Run({Move(260, 300, 200)});
  const std::string edited = folder.Read("doom.wad");
  // Makes sure that the first run did change the file; otherwise the comparisons below would prove
  // nothing.
  ASSERT_NE(edited, twoLevels);
  ProgramResult result = RunProgram("1\n2\n", ScriptOf({Key('u')}));
  EXPECT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(Session().hover.label, "undo is on another level (E1M1): Enter opens it");
  EXPECT_TRUE(folder.Read("doom.wad") == edited);
  // The first u brings the notice, Enter then opens E1M1, and the second u undoes the move.
  result = RunProgram("1\n2\n", ScriptOf({Key('u'), Key(kEnterKey), Key('u')}));
  EXPECT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(ScriptWindowTitle(), "Quillmap - E1M1");
  EXPECT_EQ(Session().hover.label, "undid move of Imp");
  EXPECT_TRUE(folder.Read("doom.wad") == twoLevels) << "undone once E1M1 is open from the window";
}

// Page Down and Page Up step through the levels the file holds, E1M2 missing
// between them; l lists them. Each opens as at start-up, in its own view.
TEST_F(UndoTest, PageDownAndPageUpOpenTheFilesOtherLevels) {
  WadBuilder wad;
  std::vector<ThingSpec> moved = kSceneThings;
  // Record 4 is the fifth, after the four that are not editable, and so thing 1.
  moved[4].x = static_cast<int16_t>(moved[4].x + 80);  // E1M3's imp stands elsewhere
  AddLevel(wad, "E1M1", kSceneThings, kSceneLinedefs, kSceneVertices);
  AddLevel(wad, "E1M3", moved, kSceneLinedefs, kSceneVertices);
  AddLevel(wad, "E2M1", kSceneThings, kSceneLinedefs, kSceneVertices);
  wad.WriteTo(folder);
  std::vector<std::string> titles;
  // Notes the window title at its point in the script, since after the run only the last title
  // could be read.
  auto look = [&titles](std::vector<ScriptEvent>& script, uint32_t at) {
    script.push_back(CallAt(at, [&titles] { titles.push_back(ScriptWindowTitle()); }));
  };
  // Stepping wraps round: from E2M1, the last level, Page Down opens E1M1, and Page Up from there
  // goes back to E2M1.
  ProgramResult result = RunProgram("1\n1\n", ScriptOf({ExtendedKey(kPageDownScanCode), look, ExtendedKey(kPageDownScanCode),
                                                        look, ExtendedKey(kPageDownScanCode), look,
                                                        ExtendedKey(kPageUpScanCode), look, PointerTo(270, kRow)}));
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(titles, (std::vector<std::string>{"Quillmap - E1M3", "Quillmap - E2M1", "Quillmap - E1M1",
                                               "Quillmap - E2M1"}));
  result = RunProgram("1\n1\n", ScriptOf({ExtendedKey(kPageDownScanCode)}));
  // AddLevel stores six lumps, at indexes 0 to 5 for E1M1, so index 6 is E1M3's marker. The marker
  // is empty and starts where the THINGS lump after it starts, so its offset is the one wanted.
  EXPECT_EQ(Level().lumps.things.start, wad.LumpStart(6)) << "E1M3's own things, its marker being the sixth lump";
  EXPECT_EQ(Level().things.records.at(4).x, moved[4].x) << "as the last pass read them";
  result = RunProgram("1\n1\n", ScriptOf({[](std::vector<ScriptEvent>& script, uint32_t at) {
                                             script.push_back(KeyAt(at, 'l'));
                                             // Rows are 10 pixels apart from y 106, so the third
                                             // begins at 126 and the click lands 2 pixels into it.
                                             ClickOn(script, at + 200, 110, 106 + 10 * 2 + 2, 0);  // the third, E2M1
                                           }}));
  EXPECT_EQ(ScriptWindowTitle(), "Quillmap - E2M1");
  // Build can be called again: it leaves the collected lumps as they are and gives the same bytes.
  EXPECT_TRUE(folder.Read("doom.wad") == wad.Build()) << "opening a level writes nothing";
}
}  // namespace

namespace {
TEST_F(UndoTest, TheJournalKeepsToTheLastTenThousandEdits) {
  // 19,999 edits of thing 3, back and forth between its own record and another: the last leaves the other.
  const std::string game = std::filesystem::canonical(folder.File("doom.wad")).string();
  const RecordBytes own = [&] {
    RecordBytes bytes{};
    const std::string record = OriginalRecord(3);
    std::copy(record.begin(), record.end(), bytes.begin());
    return bytes;
  }();
  RecordBytes other = own;
  // Bytes 0 to 3 are x and y, so byte 4 is the low byte of the angle: 270 becomes 271.
  other[4] ^= 0x01;  // its angle, one degree off
  const std::string header = JournalHeader(game);
  std::string journal = header;
  const int32_t offset = ThingRecordOffset(thingsStart, 3);
  // The count is odd, so the last step has an even i and goes from own to other. Each step starts
  // from the bytes the one before it left, as a real chain of edits does.
  for (size_t i = 0; i < 2 * kJournalEdits - 1; ++i) {
    const bool even = i % 2 == 0;
    journal += EncodeStep(header, JournalStep{StepKind::Edit, offset, even ? own : other, even ? other : own});
  }
  std::filesystem::create_directories(folder.JournalFolder());
  const std::string path = folder.JournalFolder() + "/" + JournalFileName(game);
  std::ofstream(path, std::ios::binary) << journal;
  const std::string otherRecord(other.begin(), other.end());
  std::string file = original;
  // The file has to hold what the last step left, or its undo would be refused as a change from
  // elsewhere.
  file.replace(static_cast<size_t>(offset), 10, otherRecord);
  folder.Write("doom.wad", file);

  // The second of these edits finds 20,000 steps in the journal and rewrites it.
  Run({Move(260, 300, 200), Move(270, 320, 220)});
  // The first move brings the journal to 20,000 steps. The second leaves the newest 10,000, its
  // own step among them.
  EXPECT_EQ(std::filesystem::file_size(path), header.size() + kJournalEdits * kJournalStepBytes);
  Run({Key('u'), Key('u'), Key('u')});
  EXPECT_TRUE(folder.Read("doom.wad") == original) << "the two moves and the last edit of thing 3 undone";
}
}  // namespace

namespace {
TEST_F(UndoTest, AnotherInstancesStepsAreKeptAndUndoneInTurn) {
  // Between two edits of this run, another instance moves thing 2: its step in
  // the journal, then its record, as that instance writes them.
  const std::string game = std::filesystem::canonical(folder.File("doom.wad")).string();
  const int32_t offset = ThingRecordOffset(thingsStart, 2);
  const std::string moved2 = Thing2At(320, 220);
  // Appends the step to the journal before changing the record, the order in which a crash between
  // the two leaves an entry without its edit and never an edit without its entry.
  auto otherInstanceMoves2 = [&] {
    RecordBytes before{}, after{};
    const std::string record = OriginalRecord(2);
    std::copy(record.begin(), record.end(), before.begin());
    std::copy(moved2.begin(), moved2.end(), after.begin());
    std::ofstream(JournalPath(), std::ios::binary | std::ios::app)
        << EncodeStep(JournalHeader(game), JournalStep{StepKind::Edit, offset, before, after});
    std::string bytes = folder.Read("doom.wad");
    bytes.replace(static_cast<size_t>(offset), 10, moved2);
    folder.Write("doom.wad", bytes);
  };
  Adds other = [&](std::vector<ScriptEvent>& script, uint32_t at) { script.push_back(CallAt(at, otherInstanceMoves2)); };
  // The program's second move comes after the foreign step was appended, so it has to add to the
  // journal as it now is. Its undo then takes back its own last move, thing 3, and leaves thing 2
  // as the other instance put it.
  Run({Move(260, 300, 200), other, Move(280, 340, 240), Key('u')});
  ExpectFile({{1, Thing1At(300, 200)}, {2, moved2}});
  Run({Key('u')});
  ExpectFile({{1, Thing1At(300, 200)}});
  Run({Key('u')});
  EXPECT_TRUE(folder.Read("doom.wad") == original) << "every edit undone, the other instance's included";
  const JournalReading reading = ReadJournal(ReadFileBytes(JournalPath()), game);
  // All three edits are still listed after being undone, with none counted as done.
  EXPECT_EQ(reading.history.edits.size(), 3u);
  EXPECT_EQ(reading.history.done, 0u);
}

TEST_F(UndoTest, AStateFolderItCannotTrustIsNotUsed) {
  // The journal folder is made inside this one, so a case can put something else in its place.
  const std::string stateHome = std::filesystem::path(folder.JournalFolder()).parent_path().string();
  const std::string gameFolder = folder.File("quillmap");
  struct Case {
    const char* what;
    std::function<std::string()> make;  // makes the state folder; returns the folder that must stay as it is
    const char* problem;
  } cases[] = {
      {"a symbolic link to the game file's folder",
       [&] {
         std::filesystem::create_symlink(gameFolder, folder.JournalFolder());
         return gameFolder;
       },
       "a symbolic link, not used"},
      {"a folder anybody may write",
       [&] {
         std::filesystem::create_directory(folder.JournalFolder());
         std::filesystem::permissions(folder.JournalFolder(), std::filesystem::perms::all);
         return folder.JournalFolder();
       },
       "other users may write it, not used"},
      {"the game file's own folder",
       [&] {
         // With the state home set to the test's folder, the journal folder comes out as its
         // subfolder quillmap, which is where the game file lies.
         setenv("XDG_STATE_HOME", folder.path().c_str(), 1);
         return gameFolder;
       },
       "the game file's own folder, not used"},
      {"a folder of another user",
       [&] {
         std::filesystem::create_directory(folder.JournalFolder());
         // Only the owner may write it, so the owner is the one thing left to object to once the
         // folder is given away.
         std::filesystem::permissions(folder.JournalFolder(), std::filesystem::perms::owner_all);
         // An empty result tells the loop to skip this case, as it needs the rights to change a
         // folder's owner.
         if (!TestsRunAsRoot() || !GiveToNobody(folder.JournalFolder())) return std::string();
         return folder.JournalFolder();
       },
       "owned by another user, not used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the state folder takes away a symbolic link in it, not the folder the link points
    // to; the game folder is cleared by itself.
    std::filesystem::remove_all(stateHome);
    std::filesystem::remove_all(gameFolder);
    std::filesystem::create_directories(stateHome);
    std::filesystem::create_directory(gameFolder);
    std::filesystem::current_path(gameFolder);
    folder.Write("quillmap/doom.wad", original);
    folder.Write("quillmap/editor.dat", folder.Read("editor.dat"));
    const std::string watched = c.make();
    if (watched.empty()) {
      std::cout << "[  SKIPPED ] " << c.what << ": only root may give a folder away\n";
      continue;
    }
    auto listing = [&] {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(watched)) names.push_back(entry.path().filename());
      // The order of a directory listing is not specified, so the names are sorted before two
      // listings are compared.
      std::sort(names.begin(), names.end());
      return names;
    };
    const std::vector<std::string> before = listing();
    ProgramResult result = Run({Move(260, 300, 200), Move(270, 320, 220), Key('u')});
    // One case points the variable at the test's folder; setting it back here keeps that from
    // reaching the next case.
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    std::filesystem::current_path(folder.path());
    EXPECT_NE(result.console.find("UNDO JOURNAL NOT SAVED, UNDO COVERED THIS RUN ONLY ("), std::string::npos)
        << result.console;
    EXPECT_NE(result.console.find(c.problem), std::string::npos) << result.console;
    std::string expected = original;
    expected.replace(static_cast<size_t>(ThingRecordOffset(thingsStart, 1)), 10, Thing1At(300, 200));
    // The undo took back the second move from memory, so only the move of thing 1 is left in the
    // file.
    EXPECT_TRUE(folder.Read("quillmap/doom.wad") == expected) << "edited, and undone within the run";
    EXPECT_EQ(listing(), before) << "nothing written in " << watched;
  }
}
}  // namespace
