// Edit operations on the E1M1 scene: many changes committed as one journal
// step and at most one list rewrite, undone and redone as one, across runs;
// the refusals that write nothing; and a level of 40,000 things.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "support/e1m1_scene.h"
#include "support/file_bytes.h"
#include "support/system_reset.h"
#include "support/wad_builder.h"
#include "wad/edit_operation.h"

namespace {
// Builds the value from the highest byte down, so the bytes 78 56 34 12 give 0x12345678. The cast
// to uint8_t keeps a byte of 0x80 or more from being sign-extended over the bits already shifted
// in, and at() throws when the four bytes run past the end.
int32_t Le32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
  return static_cast<int32_t>(value);
}

constexpr size_t kThingsIndex = 1;  // of the directory: E1M1, THINGS, ...

// The THINGS lump as its entry gives it.
std::string ThingsOf(const std::string& bytes) {
  // Offset 8 of a WAD header holds the directory's offset. A directory entry is 16 bytes: the
  // lump's offset, its size, then an eight-byte name.
  const auto entry = static_cast<size_t>(Le32At(bytes, 8)) + 16 * kThingsIndex;
  return bytes.substr(static_cast<size_t>(Le32At(bytes, entry)), static_cast<size_t>(Le32At(bytes, entry + 4)));
}

// Takes the first kThingBytes of the string, which must hold at least that many.
ThingRecord ThingOf(const std::string& bytes) {
  RecordBytes record{};
  std::copy_n(bytes.begin(), kThingBytes, record.begin());
  return RecordOf(record);
}

// Masking each byte makes negative values come out in two's complement: -5 gives FB FF.
std::string Le16(int value) { return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}; }

// The number n is the thing's number before the operation, whatever else the operation removes: a
// removal of 1 together with a move of 3 moves the record that was third.
ThingEdit MoveOf(int32_t n, int x, int y) { return {n, {.position = MapPosition{x, y}}}; }
ThingEdit TurnOf(int32_t n, int16_t angle) { return {n, {.angle = angle}}; }
ThingEdit FlipOf(int32_t n, uint8_t bits) { return {n, {.flagsFlip = bits}}; }
ThingEdit RetypeOf(int32_t n, int16_t low, int16_t high) { return {n, {.type = ThingType{low, high}}}; }
ThingEdit RemovalOf(int32_t n) { return {n, {.removed = true}}; }
// An addition carries 0 because its number is known only once the operation is committed; the
// matching entry of OperationWrite::writes then gives it.
ThingEdit AdditionOf(const ThingSpec& thing) { return {0, {.added = ThingOf(ThingBytes(thing))}}; }

class EditOperationTest : public E1M1SceneTest {
 protected:
  void SetUp() override {
    E1M1SceneTest::SetUp();
    Open();
  }
  // A new run on the same file and journal.
  void Open() {
    // Dropping the state in memory first is what makes this a new run: the history that a later
    // Step uses has to come from the journal on disk. The WAD must be open before the journal,
    // which is opened for Level().file.
    ResetLevelState();
    OpenWad(Level());
    LocateLevelLumps(Level(), "E1M1");
    CountThings(Level());
    OpenJournal(TestRun().journal, Level().file);
    // A failed assertion here returns from Open only; the calling test carries on.
    ASSERT_TRUE(TestRun().journal.problem.empty()) << TestRun().journal.problem;
  }
  void StartAfresh() {
    ResetLevelState();
    // Both the file and the journal folder are put back, so that one case's steps can't be undone
    // or redone in the next.
    folder.Write("doom.wad", original);
    std::filesystem::remove_all(folder.JournalFolder());
    Open();
  }
  OperationWrite Commit(const std::vector<ThingEdit>& edits) {
    return CommitOperation(Level(), TestRun().journal, EditOperation{edits});
  }
  // True undoes the latest step, false redoes the one last undone.
  StepOutcome Step(bool undo) { return TakeJournalStep(Level(), TestRun().journal, undo).outcome; }

  // The records of the original list, reserved ones from -3.
  std::string Rec(int n) const {
    // Thing 1 comes after the four reserved records: (1 + 4 - 1) * 10 puts it 40 bytes into
    // THINGS, while -3 gives the very first record.
    return original.substr(static_cast<size_t>(thingsStart + (n + kReservedThings - 1) * kThingBytes), kThingBytes);
  }
  // A record is x, y, angle, type and flags, two bytes apiece, so a move replaces the first four
  // bytes and keeps the rest from offset 4.
  std::string Moved(int n, int x, int y) const { return Le16(x) + Le16(y) + Rec(n).substr(4); }
  std::string Reserved() const { return Rec(-3) + Rec(-2) + Rec(-1) + Rec(0); }

  // THINGS holds this list, and no byte of the original outside the THINGS entry changed.
  void ExpectList(const std::string& list) const {
    const std::string now = folder.Read("doom.wad");
    EXPECT_TRUE(ThingsOf(now) == list) << "the THINGS list";
    // Only the first eight bytes of the entry, offset and size, may differ. Putting the original
    // ones back before comparing lets the list move or change length, yet still catches a changed
    // lump name, header or old record. Bytes appended after the original's length are judged only
    // through the list they hold.
    const size_t entryAt = static_cast<size_t>(Le32At(original, 8)) + 16 * kThingsIndex;
    // Without this check a file shorter than the original would make the replace below throw or
    // compare a cut string.
    ASSERT_GE(now.size(), original.size());
    std::string kept = now.substr(0, original.size());
    kept.replace(entryAt, 8, original.substr(entryAt, 8));
    EXPECT_TRUE(kept == original) << "a byte of the original outside the THINGS entry changed";
  }
};

TEST_F(EditOperationTest, SeveralChangesAreOneStepUndoneAndRedoneAsOneAcrossRuns) {
  struct Case {
    const char* what;
    std::vector<ThingEdit> edits;
    std::string list;  // THINGS after the operation
    bool inPlace;  // only records change: nothing else of the file does
    GroupCounts counts;
  };
  const ThingSpec imp{500, 600, 90, 3001, 7}, barrel{-700, 800, 0, 2035, 7};
  // Bytes 4 and 5 are the angle; position, type and flags stay.
  const std::string turned3 = Rec(3).substr(0, 4) + Le16(45) + Rec(3).substr(6);
  std::string flipped2 = Rec(2);
  // Byte 8 is the low byte of the flags, and a flip is an exclusive or, so the other bits keep
  // their values.
  flipped2[8] = static_cast<char>(flipped2[8] ^ kAmbush);
  std::string retyped1 = Rec(1);
  // A retype writes three bytes: the two of the type at 6 and 7, and the low flags byte at 8,
  // which becomes kAllSkills. The high flags byte at 9 is kept.
  retyped1.replace(6, 3, std::string{'\x07', '\x0B', kAllSkills});
  // The counts are of changed things, not of edits. In the first case thing 3 is both moved and
  // turned, which counts once as a move: three edits, two moves. In the second, the ambush bit and
  // the turn are the two properties and the retype is counted apart.
  const Case cases[] = {
      {"two moves and a turn", {MoveOf(1, 100, 200), MoveOf(3, -5, -6), TurnOf(3, 45)},
       Reserved() + Moved(1, 100, 200) + Rec(2) + Le16(-5) + Le16(-6) + turned3.substr(4), true, {.moves = 2}},
      {"a retype, an ambush bit and a turn", {RetypeOf(1, 7, 11), FlipOf(2, kAmbush), TurnOf(3, 45)},
       Reserved() + retyped1 + flipped2 + turned3, true, {.properties = 2, .retypes = 1}},
      {"a move, a removal and two additions",
       {MoveOf(1, 100, 200), RemovalOf(2), AdditionOf(imp), AdditionOf(barrel)},
       Reserved() + Moved(1, 100, 200) + Rec(3) + ThingBytes(imp) + ThingBytes(barrel), false,
       {.moves = 1, .additions = 2, .removals = 1}},
      {"the first thing removed, the last moved", {RemovalOf(1), MoveOf(3, 1, 2)},
       Reserved() + Rec(2) + Moved(3, 1, 2), false, {.moves = 1, .removals = 1}},
      {"the last two removed, which shrinks the list in place", {RemovalOf(3), RemovalOf(2)}, Reserved() + Rec(1), false,
       {.removals = 2}},
      {"two additions", {AdditionOf(imp), AdditionOf(barrel)},
       Reserved() + Rec(1) + Rec(2) + Rec(3) + ThingBytes(imp) + ThingBytes(barrel), false, {.additions = 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    const OperationWrite write = Commit(c.edits);
    ASSERT_TRUE(write.written);
    // There is one write per edit, in the order given, even where two edits fall on the same
    // thing.
    ASSERT_EQ(write.writes.size(), c.edits.size());
    // Reads the file anew at each call, so the same check serves after the commit and after the
    // redo.
    const auto check = [&] {
      if (!c.inPlace) {
        ExpectList(c.list);
        return;
      }
      // For changes in place the whole file is compared, so neither its length nor the directory
      // entry may differ.
      std::string expected = original;
      expected.replace(static_cast<size_t>(thingsStart), c.list.size(), c.list);
      EXPECT_TRUE(folder.Read("doom.wad") == expected) << "only the records changed";
    };
    check();
    ASSERT_EQ(TestRun().journal.history.edits.size(), 1u);
    // An operation that changes several records is kept as one history edit holding a group.
    ASSERT_TRUE(TestRun().journal.history.edits.back().group.has_value());
    const GroupCounts counts = CountGroup(*TestRun().journal.history.edits.back().group);
    EXPECT_EQ(counts.moves, c.counts.moves);
    EXPECT_EQ(counts.properties, c.counts.properties);
    EXPECT_EQ(counts.retypes, c.counts.retypes);
    EXPECT_EQ(counts.additions, c.counts.additions);
    EXPECT_EQ(counts.removals, c.counts.removals);
    // Undone in a new run, from the journal on disk: the original, its length included.
    Open();
    ASSERT_EQ(Step(true), StepOutcome::Written);
    EXPECT_TRUE(folder.Read("doom.wad") == original) << "undo gives back the original";
    // One undo has used up the whole operation; a second finds no step, which shows the changes
    // weren't journaled one by one.
    EXPECT_EQ(Step(true), StepOutcome::NothingLeft);
    Open();
    // The redo happens in yet another run, so the journal on disk must also tell that the step
    // stands undone.
    ASSERT_EQ(Step(false), StepOutcome::Written);
    check();
    ASSERT_EQ(Step(true), StepOutcome::Written);
    EXPECT_TRUE(folder.Read("doom.wad") == original);
  }
}

TEST_F(EditOperationTest, InPlaceChangesTouchOnlyTheirRecordsAndTheWritesSayBeforeAndAfter) {
  const OperationWrite write = Commit({MoveOf(1, 100, 200), FlipOf(3, kMultiplayerOnly)});
  ASSERT_TRUE(write.written);
  ExpectOnlyRecordsChanged({1, 3});
  EXPECT_EQ(Record(2), OriginalRecord(2));
  ASSERT_EQ(write.writes.size(), 2u);
  EXPECT_EQ(write.writes[0].n, 1);
  // The before value is the record as the original file held it, and the after value is what the
  // file holds now.
  EXPECT_EQ(BytesOf(write.writes[0].before), BytesOf(ThingOf(OriginalRecord(1))));
  EXPECT_EQ(BytesOf(write.writes[0].after), BytesOf(ThingOf(Record(1))));
  EXPECT_EQ(write.writes[1].n, 3);
}

TEST_F(EditOperationTest, ChangesOfOneThingComposeAndAreJournaledAsASingleEdit) {
  // The edits apply in order to the same record: the second move replaces the first, and the turn
  // between them survives it.
  const OperationWrite write = Commit({MoveOf(2, 100, 200), TurnOf(2, 90), MoveOf(2, 300, 400)});
  ASSERT_TRUE(write.written);
  ExpectOnlyRecordsChanged({2});
  std::string expected = Moved(2, 300, 400);
  expected.replace(4, 2, Le16(90));
  EXPECT_EQ(Record(2), expected);
  ASSERT_EQ(TestRun().journal.history.edits.size(), 1u);
  EXPECT_FALSE(TestRun().journal.history.edits.back().group.has_value()) << "one record: today's step";
}

TEST_F(EditOperationTest, AnOperationThatCannotBeWrittenWritesNothingAndIsNoStep) {
  RecordBytes other{};
  // A record of 0x55 bytes differs from what the scene holds for thing 2, so the expected value
  // can't match.
  other.fill(0x55);
  const struct Case {
    const char* what;
    std::vector<ThingEdit> edits;
  } cases[] = {
      {"a thing the level does not hold", {MoveOf(1, 1, 1), MoveOf(4, 1, 1)}},
      {"thing 0, a reserved record", {MoveOf(0, 1, 1), MoveOf(1, 1, 1)}},
      {"a removal named twice", {RemovalOf(2), RemovalOf(2)}},
      {"a change after a removal", {RemovalOf(2), MoveOf(2, 1, 1)}},
      {"a removal after a change", {MoveOf(2, 1, 1), RemovalOf(2)}},
      {"a record the file does not hold as expected", {MoveOf(1, 1, 1), {2, {.record = RecordOf(other), .expected = RecordOf(other)}}}},
      {"a journal's lump change in a group", {MoveOf(1, 1, 1), {0, {.lumpStep = LumpChange{}}}}},
  };
  // The cases share one run without StartAfresh, since a refused operation must leave both file
  // and history as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OperationWrite write = Commit(c.edits);
    EXPECT_FALSE(write.written);
    ASSERT_EQ(write.writes.size(), c.edits.size());
    // The refusal covers the whole operation: in the first case the move of thing 1 would be valid
    // alone, yet it is reported unwritten along with the move of thing 4.
    for (const ThingWrite& w : write.writes) EXPECT_FALSE(w.written);
    EXPECT_TRUE(folder.Read("doom.wad") == original);
    EXPECT_TRUE(TestRun().journal.history.edits.empty());
  }
  // No edit at all, or none that changes a byte: nothing to write and no step.
  EXPECT_TRUE(Commit({}).written);
  // Written means that the operation succeeded, not that bytes changed: it is true here although
  // no step is added.
  EXPECT_TRUE(Commit({TurnOf(1, 90), TurnOf(1, 90)}).written);
  EXPECT_TRUE(folder.Read("doom.wad") == original);
  EXPECT_TRUE(TestRun().journal.history.edits.empty());
}

TEST_F(EditOperationTest, AnUndoOverAnotherProgramsChangeIsRefusedAndWritesNothing) {
  const struct Case {
    const char* what;
    std::vector<ThingEdit> edits;
    // The place counts from 0 and includes the four reserved records, so in an unchanged list 6 is
    // thing 3. In the second case thing 2 is gone, and place 5 holds the former thing 3.
    size_t place;  // of the record another program changes after the edit, in THINGS as it then stands
    StepOutcome undo;
  } cases[] = {
      {"in place, a record changed", {MoveOf(1, 100, 200), MoveOf(3, 5, 6)}, 6, StepOutcome::ChangedElsewhere},
      {"a new list, a record kept changed", {MoveOf(1, 100, 200), RemovalOf(2)}, 5, StepOutcome::ChangedElsewhere},
      // A record between the changed ones is rewritten as the file holds it: its change is kept.
      {"in place, a record between changed", {MoveOf(1, 100, 200), MoveOf(3, 5, 6)}, 5, StepOutcome::Written},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    ASSERT_TRUE(Commit(c.edits).written);
    std::string bytes = folder.Read("doom.wad");
    // The entry is read again from the changed file, because a commit may have put the list
    // elsewhere. The 6 added below reaches the low byte of the type.
    const auto entry = static_cast<size_t>(Le32At(bytes, 8)) + 16 * kThingsIndex;
    const size_t at = static_cast<size_t>(Le32At(bytes, entry)) + c.place * kThingBytes + 6;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    folder.Write("doom.wad", bytes);
    EXPECT_EQ(Step(true), c.undo);
    if (c.undo != StepOutcome::Written) {
      EXPECT_TRUE(folder.Read("doom.wad") == bytes) << "nothing written";
      continue;
    }
    std::string expected = original;
    // The same offset fits the original, as the only case that gets here was edited in place and
    // its list never moved.
    expected[at] = static_cast<char>(expected[at] ^ 0x40);
    EXPECT_TRUE(folder.Read("doom.wad") == expected);
  }
}

TEST_F(EditOperationTest, TodaysSingleStepsKeepTheirBytesAndStillUndoAndRedo) {
  // A move and a removal, each an operation of one change.
  ASSERT_TRUE(Commit({MoveOf(1, 100, 200)}).written);
  ASSERT_TRUE(Commit({RemovalOf(2)}).written);
  std::string journal;
  for (const auto& entry : std::filesystem::directory_iterator(folder.JournalFolder())) {
    if (entry.path().extension() == ".journal") journal = ReadFileBytes(entry.path().string());
  }
  const std::string header = JournalHeader(TestRun().journal.gamePath);
  // The journal must be the header, one record step for the move and one lump step for the
  // removal, with nothing between or after them.
  ASSERT_EQ(journal.size(), header.size() + kJournalStepBytes + kJournalLumpStepBytes);
  // Thing 1 lies 40 bytes after the start of THINGS.
  const int32_t offset = ThingRecordOffset(thingsStart, 1);
  EXPECT_EQ(journal[header.size() + kStepKindAt], 'E');
  EXPECT_EQ(Le32At(journal, header.size() + kStepOffsetAt), offset);
  // A record step keeps both whole records: the bytes before the change, for the undo, and those
  // after it, for the redo.
  EXPECT_EQ(journal.substr(header.size() + kStepFromAt, 10), Rec(1));
  EXPECT_EQ(journal.substr(header.size() + kStepToAt, 10), Moved(1, 100, 200));
  EXPECT_EQ(journal[header.size() + kJournalStepBytes], 'e');
  const std::string after = folder.Read("doom.wad");
  Open();
  EXPECT_EQ(Step(true), StepOutcome::Written);
  EXPECT_EQ(Step(true), StepOutcome::Written);
  EXPECT_TRUE(folder.Read("doom.wad") == original);
  Open();
  EXPECT_EQ(Step(false), StepOutcome::Written);
  EXPECT_EQ(Step(false), StepOutcome::Written);
  EXPECT_TRUE(folder.Read("doom.wad") == after);
  EXPECT_EQ(Step(false), StepOutcome::NothingLeft);
}

TEST_F(EditOperationTest, TheFileGrowsByAtMostTwoListsOverAnySequenceAndUndoGivesBackTheOriginal) {
  // A level of 160 things, so that each cycle can take one out of its middle.
  std::vector<ThingSpec> things(kReservedThings + 160);
  for (size_t i = 0; i < things.size(); ++i) things[i] = {static_cast<int16_t>(i * 8), -3000, 0, 3001, 7};
  WadBuilder wad;
  AddLevel(wad, "E1M1", things, kSceneLinedefs, kSceneVertices);
  // StartAfresh writes whatever original holds, so from here on it opens this level. Nothing sets
  // thingsStart anew, which is why this test doesn't use Rec or Moved.
  original = wad.Build();
  const ThingSpec pasted{300, 400, 90, 3004, 7};
  const auto last = [] { return Level().thingCount; };
  const auto middle = [] { return Level().thingCount / 2; };
  struct Case {
    const char* what;
    // Functions rather than finished edits, because the thing to remove depends on the count left
    // by the commits before it.
    std::vector<std::function<ThingEdit()>> cycle;
  } cases[] = {
      {"paste, delete the pasted thing, delete one in the middle",
       {[&] { return AdditionOf(pasted); }, [&] { return RemovalOf(last()); }, [&] { return RemovalOf(middle()); }}},
      {"paste three, delete one in the middle",
       {[&] { return AdditionOf(pasted); }, [&] { return AdditionOf(pasted); }, [&] { return AdditionOf(pasted); },
        [&] { return RemovalOf(middle()); }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    // The bound starts from the original list: 164 records, or 1640 bytes.
    int64_t largest = static_cast<int64_t>(ThingsOf(original).size()), grown = 0;
    size_t steps = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
      for (const auto& edit : c.cycle) {
        // Committing the edits one at a time makes each its own step, 150 in the first case and
        // 200 in the second.
        ASSERT_TRUE(Commit({edit()}).written) << "cycle " << cycle;
        ++steps;
        // The largest list so far sets the limit. Pasting three and deleting one adds two things a
        // cycle, so the last cycle peaks at 261 things, 265 records or 2650 bytes, and the file
        // may have grown by 5300 bytes at most.
        largest = std::max<int64_t>(largest, SpanBytes(Level().lumps.things));
        const auto fileBytes = static_cast<int64_t>(std::filesystem::file_size(folder.File("doom.wad")));
        grown = std::max<int64_t>(grown, fileBytes - static_cast<int64_t>(original.size()));
        ASSERT_LE(grown, 2 * largest) << "cycle " << cycle << ": more than two lists";
      }
    }
    std::cout << c.what << ": grew at most " << grown << " bytes, largest list " << largest << " bytes\n";
    Open();
    for (size_t i = 0; i < steps; ++i) ASSERT_EQ(Step(true), StepOutcome::Written) << "undo " << i;
    EXPECT_TRUE(folder.Read("doom.wad") == original) << "byte for byte, its length included";
  }
}

// A level of 40,000 editable things: counted, read and edited as any other.
class BigLevelTest : public ::testing::Test {
 protected:
  // Runs before the folder member is destroyed, so the level state is reset while the files still
  // exist.
  void TearDown() override { ResetLevelState(); }
  TempFolder folder;
};

TEST_F(BigLevelTest, AThingPast32767IsMovedOneAddedOneRemovedAndAllUndone) {
  constexpr int kThings = 40000;
  std::vector<ThingSpec> things(kThings + kReservedThings);
  for (size_t i = 0; i < things.size(); ++i) {
    // Wrapping at 30000 keeps x within int16_t while each thing still has its own position: record
    // 39003 stands at (9003, 1), so a record read from a wrong place would show.
    things[i] = {static_cast<int16_t>(i % 30000), static_cast<int16_t>(i / 30000), 0, 3001, 7};
  }
  WadBuilder wad;
  AddLevel(wad, "E1M1", things, {{0, 1, 1}}, {{0, 0}, {8, 8}});
  const std::string original = wad.WriteTo(folder);
  const int32_t start = wad.LumpStart(1);
  ResetLevelState();
  OpenWad(Level());
  LocateLevelLumps(Level(), "E1M1");
  CountThings(Level());
  OpenJournal(TestRun().journal, Level().file);
  ASSERT_EQ(Level().thingCount, kThings);
  // Leaves the reader just before thing 39000, so that the next ReadThing returns it; in the list
  // it is record 39003.
  ReadThingsBefore(Level(), 39000);
  EXPECT_EQ(BytesOf(ReadThing(Level())), BytesOf(ThingOf(ThingBytes(things[39003]))));
  EXPECT_EQ(ThingAtOffset(Level(), ThingRecordOffset(start, 39000)), 39000);

  // A single move past 32,767, then an operation: a move, an addition, a removal.
  ASSERT_TRUE(WriteBackThing(Level(), TestRun().journal, 33000, {.position = MapPosition{-1, -2}}).written);
  const ThingSpec added{1, 2, 0, 2035, 7};
  const OperationWrite write = CommitOperation(
      Level(), TestRun().journal, EditOperation{{MoveOf(39000, 7, 8), AdditionOf(added), RemovalOf(35000)}});
  ASSERT_TRUE(write.written);
  // 40,000 less the one removed plus the one added.
  EXPECT_EQ(write.writes[1].n, kThings) << "the addition's number: one removed before it";
  EXPECT_EQ(Level().thingCount, kThings);
  std::string list = ThingsLump(things);
  // The edits to the expected list use the numbers before the operation, so both moves come before
  // the erase, which shifts the records after 35003 down by one.
  list.replace(static_cast<size_t>(33003 * 10), 4, Le16(-1) + Le16(-2));
  list.replace(static_cast<size_t>(39003 * 10), 4, Le16(7) + Le16(8));
  list.erase(static_cast<size_t>(35003 * 10), 10);
  list += ThingBytes(added);
  EXPECT_TRUE(ThingsOf(folder.Read("doom.wad")) == list);
  ReadThingsBefore(Level(), kThings);
  EXPECT_EQ(BytesOf(ReadThing(Level())), BytesOf(ThingOf(ThingBytes(added))));

  // The first undo takes back the whole operation, the second the single move of thing 33000
  // before it.
  EXPECT_EQ(TakeJournalStep(Level(), TestRun().journal, true).outcome, StepOutcome::Written);
  EXPECT_EQ(TakeJournalStep(Level(), TestRun().journal, true).outcome, StepOutcome::Written);
  EXPECT_TRUE(folder.Read("doom.wad") == original);
  EXPECT_EQ(Level().thingCount, kThings);
}
}  // namespace
