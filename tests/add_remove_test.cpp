// Things added, removed, copied and pasted on the E1M1 scene: the THINGS lump
// as a list after each step, every other byte of the file kept, and undo back
// to the original file, its length included, in one run and across runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "history/journal.h"
#include "platform/crt.h"
#include "support/e1m1_scene.h"
#include "support/edit_steps.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/things_list.h"
#include "support/wad_builder.h"
#include "wad/edit_operation.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
ThingSpec At(int x, int y, int16_t angle, int16_t type, int16_t flags) {
  return ThingSpec{UnprojectedX(x), UnprojectedY(y), angle, type, flags};
}
// A barrel as an insert makes it: facing east, on every skill.
ThingSpec NewBarrel(int x, int y) { return At(x, y, 0, 2035, 7); }

Adds InsertBarrelAt(int x, int y) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    script.push_back(MoveAt(at, x, y));
    ExtendedKeyAt(script, at + 500, kInsertScanCode);
    ClickOn(script, at + 1000, 110, 126, 0);  // "Barrel" in the list
  };
}
// The pointer comes to (x, y) from beside it: a notice left there names no thing, and a key would act on nothing.
Adds KeyOn(int x, int y, char key) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    script.push_back(MoveAt(at, x + 1, y));
    script.push_back(MoveAt(at + 200, x, y));
    script.push_back(KeyAt(at + 500, key));
  };
}
Adds DeleteOn(int x, int y) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    script.push_back(MoveAt(at, x + 1, y));
    script.push_back(MoveAt(at + 200, x, y));
    ExtendedKeyAt(script, at + 500, kDeleteScanCode);
  };
}
// Ctrl+C on (x, y), Ctrl+V on (toX, toY).
Adds CopyTo(int x, int y, int toX, int toY) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    script.push_back(MoveAt(at, x, y));
    script.push_back(KeyAt(at + 500, 3));
    script.push_back(MoveAt(at + 1000, toX, toY));
    script.push_back(KeyAt(at + 1500, 22));
  };
}

class AddRemoveTest : public E1M1SceneTest {
 protected:
  void Run(const std::vector<Adds>& steps) {
    ProgramResult result = RunProgram("1\n1\n", ScriptOf(steps));
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_FALSE(result.scriptExhausted);
    console = result.console;
  }
  void StartAfresh() const {
    folder.Write("doom.wad", original);
    std::filesystem::remove_all(folder.JournalFolder());
  }
  void ExpectThings(const std::vector<ThingSpec>& things) const {
    ExpectOnlyThingsChanged(original, folder.Read("doom.wad"), things);
  }

  std::string console;
};

TEST_F(AddRemoveTest, EachStepLeavesTheListAndUndoingAllGivesBackTheOriginal) {
  const std::vector<ThingSpec> reserved(kSceneThings.begin(), kSceneThings.begin() + 4);
  const ThingSpec imp = kSceneThings[4], human = kSceneThings[5], other = kSceneThings[6];
  const ThingSpec first = NewBarrel(300, kRow), second = NewBarrel(320, 220), moved = NewBarrel(330, 230);
  const ThingSpec pasted = At(340, 240, 180, 3004, 0x0102);
  auto list = [&](const std::vector<ThingSpec>& things) {
    std::vector<ThingSpec> all = reserved;
    all.insert(all.end(), things.begin(), things.end());
    return all;
  };
  const Adds deleteCarried = [](std::vector<ScriptEvent>& script, uint32_t at) {
    ClickOn(script, at, 270, kRow, 0);
    script.push_back(MoveAt(at + 1000, 350, 250));
    ExtendedKeyAt(script, at + 1500, kDeleteScanCode);
  };
  struct Step {
    const char* what;
    Adds add;
    std::vector<ThingSpec> things;
    const char* hover = nullptr;  // checked when given
    int64_t grownBytes = -1;      // the file's growth, checked when given
  } steps[] = {
      {"insert a barrel", InsertBarrelAt(300, kRow), list({imp, human, other, first}), "added Barrel"},
      {"insert again: it grows in place", InsertBarrelAt(320, 220), list({imp, human, other, first, second})},
      {"move the first new one", Move(300, 330, 230), list({imp, human, other, moved, second})},
      {"delete the imp: the rest keep their order", DeleteOn(260, kRow), list({human, other, moved, second}),
       "deleted Imp"},
      {"copy the former human, paste it", CopyTo(270, kRow, 340, 240), list({human, other, moved, second, pasted}),
       "pasted Former human"},
      {"Backspace on the last", KeyOn(340, 240, kBackspaceKey), list({human, other, moved, second})},
      {"Delete while carrying", deleteCarried, list({other, moved, second}), "deleted Former human"},
      {"delete: the list goes back to the file's old end, the rest is given back", DeleteOn(280, kRow),
       list({moved, second}), nullptr, 60},
      {"u", Key('u'), list({other, moved, second})},
      {"u", Key('u'), list({human, other, moved, second})},
      {"u", Key('u'), list({human, other, moved, second, pasted})},
      {"u", Key('u'), list({human, other, moved, second})},
      {"u", Key('u'), list({imp, human, other, moved, second})},
      {"u", Key('u'), list({imp, human, other, first, second})},
      {"u", Key('u'), list({imp, human, other, first})},
      {"u: the original", Key('u'), list({imp, human, other})},
      {"r", Key('r'), list({imp, human, other, first})},
      {"r", Key('r'), list({imp, human, other, first, second})},
  };
  const size_t originalAt = 15;  // the step after which the file is the original again
  // Each sequence in one run, then one run per step on the same file and journal.
  for (bool restarts : {false, true}) {
    if (restarts) StartAfresh();
    for (size_t last = 0; last < std::size(steps); ++last) {
      const Step& step = steps[last];
      SCOPED_TRACE(std::string(restarts ? "a run per step" : "one run") + ", step " + std::to_string(last + 1) +
                   ": " + step.what);
      std::vector<Adds> adds{step.add};
      if (!restarts) {
        StartAfresh();
        adds.clear();
        for (size_t i = 0; i <= last; ++i) adds.push_back(steps[i].add);
      }
      Run(adds);
      ExpectThings(step.things);
      if (last == originalAt) {
        EXPECT_TRUE(folder.Read("doom.wad") == original) << "byte for byte, its length included";
      }
      if (step.grownBytes >= 0) {
        EXPECT_EQ(static_cast<int64_t>(folder.Read("doom.wad").size() - original.size()), step.grownBytes);
      }
      if (step.hover != nullptr && !restarts) {
        EXPECT_EQ(TestRun().session.hover.label, step.hover);
      }
    }
  }
}

TEST_F(AddRemoveTest, TheNewThingIsDrawnAndTheRemovedOneIsGone) {
  Run({InsertBarrelAt(300, 200), DeleteOn(270, kRow), PointerTo(400, 400)});
  EXPECT_TRUE(CrossAt(300, 200, 15));
  EXPECT_TRUE(CrossAt(270, kRow, 0));
  EXPECT_TRUE(CrossAt(260, kRow, 15));
  Run({PointerTo(280, kRow), Key(3)});
  EXPECT_EQ(TestRun().session.hover.label, "copied Trash");
  Run({KeyOn(300, 300, 22)});
  EXPECT_EQ(TestRun().session.hover.label, "nothing copied") << "a copy lasts for its run";
}

TEST_F(AddRemoveTest, TheReservedRecordsAreNeverRemoved) {
  // Records 1 to 4 stand at columns 0 to 3 of the row.
  Run({DeleteOn(250, kRow), KeyOn(253, kRow, kBackspaceKey), Key('u')});
  EXPECT_EQ(TestRun().session.hover.label, "nothing to undo");
  EXPECT_TRUE(folder.Read("doom.wad") == original);
}

TEST_F(AddRemoveTest, RemovingTheLastPlayerOneStartWarns) {
  std::vector<ThingSpec> things = kSceneThings;
  things[0].type = 2;  // record 1 no longer a player 1 start
  things[5].type = 1;  // thing 2 is the only one
  WadBuilder wad;
  AddLevel(wad, "E1M1", things, kSceneLinedefs, kSceneVertices);
  original = wad.WriteTo(folder);
  Run({DeleteOn(270, kRow)});
  EXPECT_TRUE(TestRun().session.pass.playerStartMissing);
  EXPECT_NE(console.find("NO PLAYER 1 START ON THIS LEVEL !!!"), std::string::npos) << console;
  Run({Key('u')});
  EXPECT_TRUE(folder.Read("doom.wad") == original);
  EXPECT_EQ(console.find("NO PLAYER 1 START"), std::string::npos) << console;
}
}  // namespace

namespace {
TEST_F(AddRemoveTest, AnotherProgramsChangeIsRefused) {
  // The THINGS entry as the file now holds it.
  auto entryAt = [&] { return static_cast<size_t>(Le32At(folder.Read("doom.wad"), 8)) + 16 * kThingsIndex; };
  const auto otherWriter = [&](size_t at, const std::string& bytes) {
    return [=, this](std::vector<ScriptEvent>& script, uint32_t when) {
      script.push_back(CallAt(when, [=, this] {
        std::string file = folder.Read("doom.wad");
        file.replace(at == 0 ? static_cast<size_t>(Le32At(file, static_cast<int32_t>(entryAt()))) + 40 : at,
                     bytes.size(), bytes);
        folder.Write("doom.wad", file);
      }));
    };
  };
  // A record of the new list changed: its undo is refused, and nothing is written.
  Run({InsertBarrelAt(300, kRow), otherWriter(0, ThingBytes({MapX(12), -3000, 90, 3001, 0x0C04})), PointerTo(400, 400),
       Key('u')});
  EXPECT_EQ(TestRun().session.hover.label, "changed elsewhere");
  const std::string refused = folder.Read("doom.wad");
  EXPECT_GT(refused.size(), original.size());
  Run({PointerTo(400, 400), Key('u')});
  EXPECT_EQ(TestRun().session.hover.label, "changed elsewhere");
  EXPECT_TRUE(folder.Read("doom.wad") == refused);

  // The THINGS entry changed: the next edit ends the program, nothing written.
  StartAfresh();
  ProgramResult result =
      RunProgram("1\n1\n", ScriptOf({InsertBarrelAt(300, kRow), otherWriter(entryAt() + 4, Le32(60)), DeleteOn(260, kRow)}));
  EXPECT_EQ(result.exitCode, kExitWadChanged) << result.console;
  const std::string changed = folder.Read("doom.wad");
  EXPECT_EQ(Le32At(changed, static_cast<int32_t>(entryAt()) + 4), 60);
  EXPECT_EQ(changed.size(), original.size() + 80);
}
}  // namespace

namespace {
TEST_F(AddRemoveTest, ALumpPaddedBeforeTheNextComesBackWhole) {
  // As Freedoom stores some levels: THINGS holds 70 bytes, the next lump starts 2 bytes later.
  WadBuilder wad;
  wad.Lump("E1M1", "").Lump("THINGS", ThingsLump(kSceneThings)).Gap(2);
  wad.Lump("LINEDEFS", LinedefsLump(kSceneLinedefs)).Lump("SIDEDEFS", std::string(30, '\0'));
  wad.Lump("VERTEXES", VertexesLump(kSceneVertices)).Lump("SEGS", std::string(12, '\0'));
  original = wad.WriteTo(folder);
  // Undone in runs of their own, so the journal, read again each time, carries them.
  Run({InsertBarrelAt(300, kRow), DeleteOn(260, kRow)});
  Run({Key('u')});
  Run({Key('u')});
  EXPECT_TRUE(folder.Read("doom.wad") == original) << "byte for byte, its length included";
}
}  // namespace

namespace {
TEST_F(AddRemoveTest, AnInsertBeforeSpareBytesIsUndoneToTheOriginal) {
  // Bytes between THINGS and the next lump that no entry points to are the file's own:
  // an insert does not grow into them, so that its undo leaves them as they were.
  WadBuilder wad;
  wad.Lump("E1M1", "").Lump("THINGS", ThingsLump(kSceneThings)).Gap(12);
  wad.Lump("LINEDEFS", LinedefsLump(kSceneLinedefs)).Lump("SIDEDEFS", std::string(30, '\0'));
  wad.Lump("VERTEXES", VertexesLump(kSceneVertices)).Lump("SEGS", std::string(12, '\0'));
  original = wad.WriteTo(folder);
  Run({InsertBarrelAt(300, kRow)});
  Run({Key('u')});
  EXPECT_TRUE(folder.Read("doom.wad") == original) << "byte for byte, its length included";
}
}  // namespace

namespace {
TEST_F(AddRemoveTest, ALevelOfFewerThanFourThingsIsFilledAndUndoneToTheOriginal) {
  // As a new map of a mapper's own may be: no record, a few, or a part of one.
  // The first four records stay the level's unnamed ones, so the fifth insert is thing 1.
  struct Case {
    const char* what;
    std::string things;
    int inserts;
  } cases[] = {
      {"no record", "", 5},
      {"one record", ThingsLump({kSceneThings.begin(), kSceneThings.begin() + 1}), 4},
      {"two records", ThingsLump({kSceneThings.begin(), kSceneThings.begin() + 2}), 3},
      {"three records", ThingsLump({kSceneThings.begin(), kSceneThings.begin() + 3}), 2},
      {"seven bytes", ThingsLump(kSceneThings).substr(0, 7), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WadBuilder wad;
    wad.Lump("E1M1", "").Lump("THINGS", c.things).Lump("LINEDEFS", LinedefsLump(kSceneLinedefs));
    wad.Lump("SIDEDEFS", std::string(30, '\0')).Lump("VERTEXES", VertexesLump(kSceneVertices));
    wad.Lump("SEGS", std::string(12, '\0'));
    original = wad.WriteTo(folder);
    std::filesystem::remove_all(folder.JournalFolder());
    std::vector<Adds> fill;
    for (int i = 0; i < c.inserts; ++i) fill.push_back(InsertBarrelAt(300, kRow));
    fill.push_back(PointerTo(400, 400));
    fill.push_back(PointerTo(300, kRow));
    Run(fill);
    EXPECT_EQ(TestRun().session.hover.label, "Barrel 0 123") << "the fifth record is thing 1";
    Run({CopyTo(300, kRow, 320, 220), DeleteOn(300, kRow)});
    const std::string list = ThingsListOf(folder.Read("doom.wad"));
    const size_t tail = c.things.size() % kThingBytes;
    EXPECT_EQ(list.size(), c.things.size() + 5 * kThingBytes - c.things.size() / kThingBytes * kThingBytes);
    EXPECT_TRUE(list.substr(list.size() - tail) == c.things.substr(c.things.size() - tail)) << "the part record last";
    Run({PointerTo(320, 220)});
    EXPECT_EQ(TestRun().session.hover.label, "Barrel 0 123") << "the pasted barrel is thing 1 now";
    // A later start on the level opens too; then undo of everything.
    Run(std::vector<Adds>(static_cast<size_t>(c.inserts) + 2, Key('u')));
    EXPECT_EQ(TestRun().session.hover.label.find("nothing to undo"), std::string::npos);
    Run({Key('u')});
    EXPECT_EQ(TestRun().session.hover.label, "nothing to undo");
    EXPECT_TRUE(folder.Read("doom.wad") == original) << "byte for byte, its length included";
  }
}
}  // namespace

namespace {
// Another window on the same file: its own open file and journal, as a second
// instance has them, making one edit (or undo) between two passes of this run.
Adds OtherInstance(int32_t n, const ThingChange& change, bool undo = false) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    script.push_back(CallAt(at, [=] {
      LevelFile level;
      UndoJournalRecord journal;
      OpenLevelAndJournal(level, journal, "E1M1");
      if (undo) {
        ASSERT_EQ(TakeJournalStep(level, journal, true).outcome, StepOutcome::Written);
      } else {
        ASSERT_TRUE(WriteBackThing(level, journal, n, change).written);
      }
      CloseJournal(journal);
      CloseWad(level);
    }));
  };
}
Adds OtherInstanceUndoes() { return OtherInstance(0, {}, true); }
ThingChange Adding(const ThingSpec& thing) {
  RecordBytes bytes{};
  const std::string record = ThingBytes(thing);
  std::copy(record.begin(), record.end(), bytes.begin());
  return ThingChange{.added = RecordOf(bytes)};
}

TEST_F(AddRemoveTest, AnotherWindowsInsertsAndDeletesAreTakenAndBothWindowsEditsKept) {
  const std::vector<ThingSpec> reserved(kSceneThings.begin(), kSceneThings.begin() + 4);
  ThingSpec imp = kSceneThings[4], human = kSceneThings[5];
  const ThingSpec other = kSceneThings[6];
  const ThingSpec first{100, -3100, 0, 2035, 7}, second{200, -3100, 0, 2035, 7}, third{300, -3100, 0, 2035, 7};
  imp.x = UnprojectedX(300), imp.y = UnprojectedY(200);
  human.angle = 225;
  ThingSpec pasted = other;
  pasted.x = UnprojectedX(340), pasted.y = UnprojectedY(240);
  // The other window inserts before each of this one's edits: a move, a key, an undo (of its last insert), a paste.
  Run({OtherInstance(0, Adding(first)), Move(260, 300, 200), OtherInstance(0, Adding(second)), KeyOn(270, kRow, ','),
       OtherInstance(0, Adding(third)), PointerTo(400, 400), Key('u'), CopyTo(280, kRow, 340, 240)});
  std::vector<ThingSpec> list = reserved;
  for (const ThingSpec& thing : {imp, human, other, first, second, pasted}) list.push_back(thing);
  ExpectThings(list);
  EXPECT_TRUE(CrossAt(340, 240, 15)) << "the paste drawn";
  Run(std::vector<Adds>(5, Key('u')));
  EXPECT_TRUE(folder.Read("doom.wad") == original) << "every edit of both undone, byte for byte";
  Run({Key('u')});
  EXPECT_EQ(TestRun().session.hover.label, "nothing to undo");

  // The other window deletes thing 1: this window's thing 2 is now its thing 1, so a move of
  // thing 2 as this window shows it is not written, and the window shows the list as it stands.
  StartAfresh();
  Run({OtherInstance(1, ThingChange{.removed = true}), Move(270, 330, 230), PointerTo(400, 400), PointerTo(270, kRow)});
  ExpectThings({reserved[0], reserved[1], reserved[2], reserved[3], kSceneThings[5], other});
  EXPECT_TRUE(CrossAt(260, kRow, 0)) << "the deleted imp is gone from the window";
  EXPECT_EQ(TestRun().session.hover.label, "Former human 180 2");
  Run({Move(270, 330, 230)});
  human = kSceneThings[5];
  human.x = UnprojectedX(330), human.y = UnprojectedY(230);
  ExpectThings({reserved[0], reserved[1], reserved[2], reserved[3], human, other});

  // This window took the other's list; the other undoes both edits, and cuts that list off.
  StartAfresh();
  Run({OtherInstance(0, Adding(first)), Move(260, 300, 200), OtherInstanceUndoes(), OtherInstanceUndoes(),
       PointerTo(400, 400), PointerTo(270, kRow)});
  EXPECT_TRUE(folder.Read("doom.wad") == original);
  EXPECT_EQ(TestRun().session.hover.label, "Former human 180 2") << "the list the file names now";
}
}  // namespace

namespace {
class CraftedJournalTest : public AddRemoveTest {
 protected:
  std::string JournalPath() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder.JournalFolder())) {
      if (entry.path().extension() == ".journal") return entry.path().string();
    }
    return {};
  }
  std::string GamePath() const { return std::filesystem::canonical(folder.File("doom.wad")).string(); }
  // The journal rewritten from this history, every checksum valid.
  void WriteHistory(const EditHistory& history) const {
    std::ofstream(JournalPath(), std::ios::binary | std::ios::trunc) << CompactJournal(GamePath(), history);
  }
  EditHistory History() const { return ReadJournal(ReadFileBytes(JournalPath()), GamePath()).history; }
};

TEST_F(CraftedJournalTest, AnUndoOrRedoOfAListTheProgramNeverWroteIsRefusedAndWritesNothing) {
  const int32_t entryAt = Le32At(original, 8) + 16 * static_cast<int32_t>(kThingsIndex);
  const auto linedefsAt = static_cast<int32_t>(Le32At(original, static_cast<size_t>(entryAt) + 16));
  struct Case {
    const char* what;
    bool redo;  // the state a redo goes to is crafted, else the one an undo goes back to
    std::function<void(LumpState&)> craft;
  } cases[] = {
      {"a huge size", false, [](LumpState& s) { s.sizeBytes = 0x7ffffff0; }},
      {"a negative size", false, [](LumpState& s) { s.sizeBytes = -10; }},
      {"a size over LINEDEFS", false, [](LumpState& s) { s.sizeBytes += 3; }},
      {"a size of whole records over LINEDEFS", false, [&](LumpState& s) { s.sizeBytes = linedefsAt - s.position + 10; }},
      {"a position past the end", false, [](LumpState& s) { s.position = s.fileBytes + 100000; }},
      {"a redo past the end", true, [](LumpState& s) { s.position += 100000; }},
      {"a redo of a negative size", true, [](LumpState& s) { s.sizeBytes = -20; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    Run({InsertBarrelAt(300, kRow)});
    if (c.redo) Run({Key('u')});
    EditHistory history = History();
    ASSERT_EQ(history.edits.size(), 1u);
    LumpChange& change = *history.edits.front().lump;
    c.craft(c.redo ? change.to : change.from);
    WriteHistory(history);
    const std::string before = folder.Read("doom.wad");
    const std::string journal = ReadFileBytes(JournalPath());
    Run({PointerTo(400, 400), Key(c.redo ? 'r' : 'u')});
    EXPECT_EQ(TestRun().session.hover.label, "changed elsewhere");
    EXPECT_TRUE(folder.Read("doom.wad") == before) << "nothing written";
    EXPECT_TRUE(ReadFileBytes(JournalPath()) == journal) << "no step taken";
  }
}

TEST_F(CraftedJournalTest, AtStartOnlyBytesTheProgramAppendedAreCut) {
  // The file ends with bytes of its own after the directory.
  WadBuilder wad;
  AddLevel(wad, "E1M1", kSceneThings, kSceneLinedefs, kSceneVertices);
  wad.Trailer(std::string(5000, 'T'));
  original = wad.WriteTo(folder);
  const auto fileBytes = static_cast<int32_t>(original.size());
  const std::string list = ThingsLump(kSceneThings), barrel = ThingBytes(NewBarrel(300, kRow));
  const LumpState from{thingsStart, static_cast<int32_t>(list.size()), fileBytes,
                       BytesCheck(reinterpret_cast<const uint8_t*>(list.data()), list.size())};
  const std::string newList = list + barrel;
  struct Case {
    const char* what;
    int32_t appendedBytes;  // the length the step says the file had before it: the file's less these
    std::string tail;       // the file's last appendedBytes bytes
    bool cut;
  } cases[] = {
      {"333 bytes of the file's own", 333, std::string(333, 'T'), false},
      {"5,000 bytes of the file's own", 5000, std::string(5000, 'T'), false},
      {"33 bytes of the new list, a write the run did not finish", 33, newList.substr(0, 33), true},
      {"the new list whole", static_cast<int32_t>(newList.size()), newList, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = original.substr(0, original.size() - static_cast<size_t>(c.appendedBytes)) + c.tail;
    folder.Write("doom.wad", file);
    std::filesystem::remove_all(folder.JournalFolder());
    Run({});  // makes the journal
    LumpState stepFrom = from;
    stepFrom.fileBytes = fileBytes - c.appendedBytes;
    const LumpState to{stepFrom.fileBytes, static_cast<int32_t>(newList.size()),
                       stepFrom.fileBytes + static_cast<int32_t>(newList.size()),
                       BytesCheck(reinterpret_cast<const uint8_t*>(newList.data()), newList.size())};
    EditHistory history;
    RecordBytes record{};
    std::copy(barrel.begin(), barrel.end(), record.begin());
    const LumpChange change{Le32At(file, 8) + 16 * static_cast<int32_t>(kThingsIndex), stepFrom, to, 7, true, record};
    ASSERT_TRUE(ApplyStep(history, JournalStep{StepKind::Edit, change.entryOffset, {}, {}, change}));
    WriteHistory(history);
    Run({});
    const std::string now = folder.Read("doom.wad");
    EXPECT_EQ(now.size(), c.cut ? static_cast<size_t>(stepFrom.fileBytes) : file.size());
    EXPECT_TRUE(now == file.substr(0, now.size()));
  }
}
}  // namespace
