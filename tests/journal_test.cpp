// The journal's format and the undo history it rebuilds: what a sound journal
// reads back as, and how far a damaged one is trusted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/journal.h"

namespace {
// Used only as text here: it goes into the header, and a journal read under another path is
// refused.
const std::string kGame = "/home/user/doom-edit/doom.wad";

// Fills a record with a rising run, so Bytes(10) is 10, 11, 12 and so on. Two different starts
// differ in every byte, and equal starts give equal records.
RecordBytes Bytes(uint8_t first) {
  RecordBytes bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

JournalStep Edit(int32_t offset, uint8_t from, uint8_t to) {
  return JournalStep{StepKind::Edit, offset, Bytes(from), Bytes(to)};
}

// Three edits, the last undone: edits a (1040: 0 -> 10), b (1050: 20 -> 30), c (1040: 10 -> 40).
std::vector<JournalStep> ThreeEditsOneUndone() {
  // The undo carries edit c turned round, from 40 back to 10, at the same offset.
  return {Edit(1040, 0, 10), Edit(1050, 20, 30), Edit(1040, 10, 40),
          JournalStep{StepKind::Undo, 1040, Bytes(40), Bytes(10)}};
}

// Steps follow the header with nothing between them. Each is encoded with the header as well,
// which ties it to its own journal: a step encoded under another game's header is not accepted in
// this one.
std::string JournalOf(const std::vector<JournalStep>& steps, const std::string& game = kGame) {
  const std::string header = JournalHeader(game);
  std::string bytes = header;
  for (const JournalStep& step : steps) bytes += EncodeStep(header, step);
  return bytes;
}

// Compares offsets, record bytes and the number of edits done, but not lump changes or groups;
// tests that use those compare them on their own. The size check is fatal because the loop indexes
// both lists.
void ExpectSameHistory(const EditHistory& a, const EditHistory& b) {
  ASSERT_EQ(a.edits.size(), b.edits.size());
  EXPECT_EQ(a.done, b.done);
  for (size_t i = 0; i < a.edits.size(); ++i) {
    EXPECT_EQ(a.edits[i].offset, b.edits[i].offset);
    EXPECT_EQ(a.edits[i].before, b.edits[i].before);
    EXPECT_EQ(a.edits[i].after, b.edits[i].after);
  }
}

TEST(JournalTest, ASoundJournalReadsBackAsItsHistory) {
  const std::string bytes = JournalOf(ThreeEditsOneUndone());
  const JournalReading reading = ReadJournal(bytes, kGame);
  EXPECT_TRUE(reading.forThisFile);
  EXPECT_EQ(reading.soundBytes, bytes.size());
  EXPECT_EQ(reading.steps, 4u);
  // An undo is a step but not an edit: four steps leave three edits, of which two are done and the
  // third waits to be redone.
  ASSERT_EQ(reading.history.edits.size(), 3u);
  EXPECT_EQ(reading.history.done, 2u);
  EXPECT_EQ(reading.last.kind, StepKind::Undo);
  // The compact form holds the same history, redo step included.
  const std::string compact = CompactJournal(kGame, reading.history);
  ExpectSameHistory(ReadJournal(compact, kGame).history, reading.history);
}

TEST(JournalTest, ADamagedJournalIsTrustedUpToItsLastSoundStep) {
  const std::string sound = JournalOf(ThreeEditsOneUndone());
  const size_t header = JournalHeader(kGame).size();
  // Returns a changed copy with the lowest bit of one byte toggled, so every case starts from the
  // same sound journal.
  const auto flipped = [&](size_t at) {
    std::string bytes = sound;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  // The last three numbers are what survives. Reading stops at the first bad step and does not
  // look for sound ones after it: a changed byte in step two leaves 1 step, though steps three and
  // four are whole. With the final undo cut off, 3 steps remain and all 3 edits count as done. A
  // bad header leaves nothing.
  struct Case {
    const char* what;
    std::string bytes;
    bool forThisFile;
    size_t steps, edits, done;
  } cases[] = {
      {"cut in the middle of the last step", sound.substr(0, sound.size() - 12), true, 3, 3, 3},
      {"cut in the middle of the header", sound.substr(0, header - 3), false, 0, 0, 0},
      {"a byte of the second step's record changed", flipped(header + kJournalStepBytes + 7), true, 1, 1, 1},
      {"a byte of the first step's check changed", flipped(header + kJournalStepBytes - 1), true, 0, 0, 0},
      {"a byte of the header's path changed", flipped(14), false, 0, 0, 0},
      {"garbage after the last step", sound + std::string(40, '\x5A'), true, 4, 3, 2},
      {"another game file's journal", JournalOf(ThreeEditsOneUndone(), "/home/user/other/doom.wad"), false, 0, 0, 0},
      {"nothing", "", false, 0, 0, 0},
      {"an undo of an edit that is not the last one done",
       JournalOf({Edit(1040, 0, 10), Edit(1050, 20, 30), JournalStep{StepKind::Undo, 1040, Bytes(10), Bytes(0)}}), true,
       2, 2, 2},
      {"a redo with nothing undone", JournalOf({Edit(1040, 0, 10), JournalStep{StepKind::Redo, 1040, Bytes(0), Bytes(10)}}),
       true, 1, 1, 1},
      {"an edit that changes nothing", JournalOf({Edit(1040, 0, 10), Edit(1050, 5, 5)}), true, 1, 1, 1},
      {"a step of an unknown kind", JournalOf({Edit(1040, 0, 10), JournalStep{StepKind(0x41), 1040, Bytes(10), Bytes(0)}}),
       true, 1, 1, 1},
      {"a step copied from another game file's journal",
       JournalOf({Edit(1040, 0, 10)}) +
           EncodeStep(JournalHeader("/home/user/other/doom.wad"), Edit(1050, 20, 30)),
       true, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JournalReading reading = ReadJournal(c.bytes, kGame);
    EXPECT_EQ(reading.forThisFile, c.forThisFile);
    EXPECT_EQ(reading.steps, c.steps);
    EXPECT_EQ(reading.history.edits.size(), c.edits);
    EXPECT_EQ(reading.history.done, c.done);
    EXPECT_LE(reading.soundBytes, c.bytes.size());
    if (c.forThisFile) {
      // The sound part ends exactly after the last accepted step. With 40 bytes of garbage behind
      // four steps it is the header plus four steps, and the garbage is left out. Journals refused
      // at the header are not held to this sum.
      EXPECT_EQ(reading.soundBytes, header + c.steps * kJournalStepBytes);
    }
  }
}

TEST(JournalTest, UndoRedoAndANewEditThatDropsTheRedoSteps) {
  EditHistory history;
  JournalStep step{};
  // An empty history has nothing to undo, and says so by returning false.
  EXPECT_FALSE(NextUndo(history, step));
  for (const JournalStep& taken : ThreeEditsOneUndone()) ASSERT_TRUE(ApplyStep(history, taken));
  // Edit c was undone, so redoing it goes from 10 to 40 again.
  ASSERT_TRUE(NextRedo(history, step));
  EXPECT_EQ(step.kind, StepKind::Redo);
  EXPECT_EQ(step.from, Bytes(10));
  EXPECT_EQ(step.to, Bytes(40));
  // Asking for the redo did not apply it: the last edit done is still b at 1050. Had the history
  // moved on, this would give c at 1040.
  ASSERT_TRUE(NextUndo(history, step));
  EXPECT_EQ(step.offset, 1050);
  EXPECT_EQ(step.from, Bytes(30));
  EXPECT_EQ(step.to, Bytes(20));
  // A new edit after the undo: the undone edit can no longer be redone.
  ASSERT_TRUE(ApplyStep(history, Edit(1060, 50, 60)));
  // Still three, but not the same three: undone edit c is dropped and the new edit at 1060 takes
  // its place.
  EXPECT_EQ(history.edits.size(), 3u);
  EXPECT_EQ(history.done, 3u);
  EXPECT_FALSE(NextRedo(history, step));
  // A step that does not follow leaves the history as it was.
  EXPECT_FALSE(ApplyStep(history, JournalStep{StepKind::Undo, 1040, Bytes(40), Bytes(10)}));
  EXPECT_EQ(history.done, 3u);
}

TEST(JournalTest, KeepsTheLastTenThousandEdits) {
  EditHistory history;
  // The <= makes one edit more than the history keeps. Offsets are 10 * i, so the edit at 0 falls
  // out and the one at 10 becomes the first.
  for (size_t i = 0; i <= kJournalEdits; ++i) {
    ASSERT_TRUE(ApplyStep(history, Edit(static_cast<int32_t>(10 * i), 0, 1)));
  }
  ASSERT_EQ(history.edits.size(), kJournalEdits);
  EXPECT_EQ(history.done, kJournalEdits);
  EXPECT_EQ(history.edits.front().offset, 10) << "the first edit is the one dropped";
  const std::string compact = CompactJournal(kGame, history);
  // No edit is undone here, so the compact form needs one step for each edit and no more.
  EXPECT_EQ(compact.size(), JournalHeader(kGame).size() + kJournalEdits * kJournalStepBytes);
  ExpectSameHistory(ReadJournal(compact, kGame).history, history);
}

TEST(JournalTest, FileNamesAreSafeAndDifferForEachPath) {
  const std::string plain = JournalFileName("/home/user/doom-edit/doom.wad");
  EXPECT_TRUE(plain.ends_with("-doom.wad.journal")) << plain;
  // Both paths end in doom.wad, so the difference has to come from the directories.
  EXPECT_NE(plain, JournalFileName("/home/user/other/doom.wad"));
  // The last part of this path holds dots, a line break and 300 letters; the name must stay a
  // single short file name even so.
  const std::string odd = JournalFileName("/tmp/a b/../..\n" + std::string(300, 'x'));
  EXPECT_EQ(odd.find('/'), std::string::npos) << odd;
  EXPECT_EQ(odd.find('\n'), std::string::npos) << odd;
  EXPECT_LT(odd.size(), 100u);
}
}  // namespace

namespace {
// A record added to the THINGS lump whose entry is at 3000, moving the lump to the end of the file.
LumpChange Added() {
  // The numbers fit together: 80 is 70 plus one ten-byte THINGS record, and 5080 is 5000 + 80, the
  // end of the lump in its new place.
  return LumpChange{3000, LumpState{12, 70, 5000, 0x1234}, LumpState{5000, 80, 5080, 0x5678}, 7, true, Bytes(50)};
}

TEST(JournalTest, ARecordAddedOrRemovedReadsBackAndIsUndoneOnlyAsItself) {
  // The two record fields stay empty, as the lump change carries the new record itself.
  const JournalStep added{StepKind::Edit, 3000, {}, {}, Added()};
  // An undo is accepted only if it is the exact reverse of the last edit done. The two wrong cases
  // below each change one field of a copy of it.
  JournalStep undo{StepKind::Undo, 3000, {}, {}, Reversed(Added())};
  struct Case {
    const char* what;
    std::vector<JournalStep> steps;
    size_t stepsRead, done;
  } cases[] = {
      {"a record edit, a record added, its undo", {Edit(1040, 0, 10), added, undo}, 3, 1},
      {"an undo that adds back what was never removed", {added, [&] {
         JournalStep wrong = undo;
         wrong.lump->adds = true;
         return wrong;
       }()}, 1, 1},
      {"an undo of the lump to another place", {added, [&] {
         JournalStep wrong = undo;
         // The lump came from position 12, so an undo that puts it at 13 does not match.
         wrong.lump->to.position = 13;
         return wrong;
       }()}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = JournalOf(c.steps);
    const JournalReading reading = ReadJournal(bytes, kGame);
    EXPECT_EQ(reading.steps, c.stepsRead);
    EXPECT_EQ(reading.history.done, c.done);
    ASSERT_GE(reading.history.edits.size(), 1u);
    // The compact form reads back as the same history, the lump change with it.
    const JournalReading again = ReadJournal(CompactJournal(kGame, reading.history), kGame);
    ASSERT_EQ(again.history.edits.size(), reading.history.edits.size());
    EXPECT_EQ(again.history.done, reading.history.done);
    // Undone edits are compared too: in the first case the added record is no longer done but must
    // survive, lump change and all, for a redo.
    for (size_t i = 0; i < again.history.edits.size(); ++i) {
      EXPECT_TRUE(again.history.edits[i].lump == reading.history.edits[i].lump);
    }
  }
}
}  // namespace

namespace {
// Makes a group of one of two forms: parts changed in place at file offsets, or parts of a list
// that is written anew elsewhere.
JournalStep GroupEdit(bool list) {
  GroupChange group;
  if (list) {
    // The sizes follow from the parts: one removal and two additions make 70 - 10 + 20 = 80, and
    // 3000 + 80 = 3080.
    group.list = ListRewrite{2000, LumpState{100, 70, 3000, 0x1234}, LumpState{3000, 80, 3080, 0x5678}};
    // A removal or an addition has a single record, given here as both before and after; only a
    // change has two different ones.
    group.parts = {{PartKind::Change, 4, Bytes(0), Bytes(10)}, {PartKind::Removal, 6, Bytes(20), Bytes(20)},
                   {PartKind::Addition, 6, Bytes(30), Bytes(30)}, {PartKind::Addition, 7, Bytes(40), Bytes(40)}};
  } else {
    group.parts = {{PartKind::Change, 1040, Bytes(0), Bytes(10)}, {PartKind::Change, 1070, Bytes(20), Bytes(30)}};
  }
  // The step's own offset repeats one inside the group: that of the list rewrite, or that of the
  // first part.
  const int32_t offset = list ? 2000 : 1040;
  return JournalStep{StepKind::Edit, offset, {}, {}, {}, group};
}
}  // namespace

TEST(JournalTest, GroupStepsReadBackWithTheirPartsAndADamagedOneIsNotTrusted) {
  // Only the kind changes: unlike the undo of a lump change, the undo of a group carries the group
  // as it was done, not reversed.
  JournalStep undo = GroupEdit(true);
  undo.kind = StepKind::Undo;
  const std::vector<JournalStep> steps = {Edit(1040, 0, 10), GroupEdit(false), GroupEdit(true), undo};
  const std::string bytes = JournalOf(steps);
  const JournalReading reading = ReadJournal(bytes, kGame);
  EXPECT_EQ(reading.soundBytes, bytes.size());
  EXPECT_EQ(reading.steps, 4u);
  // Counts parts over all steps read: 2 + 4 and again 4 for the undo. The plain edit adds none.
  EXPECT_EQ(reading.parts, 10u);
  ASSERT_EQ(reading.history.edits.size(), 3u);
  EXPECT_EQ(reading.history.done, 2u);
  // Counts parts over the edits held, 2 + 4. The undone group still counts, as it is kept for a
  // redo.
  EXPECT_EQ(reading.history.parts, 6u);
  EXPECT_TRUE(reading.history.edits[1].group == GroupEdit(false).group);
  EXPECT_TRUE(reading.history.edits[2].group == GroupEdit(true).group);
  // The compact form: the same history, the group's redo included.
  const JournalReading compact = ReadJournal(CompactJournal(kGame, reading.history), kGame);
  EXPECT_EQ(compact.history.done, 2u);
  ASSERT_EQ(compact.history.edits.size(), 3u);
  EXPECT_TRUE(compact.history.edits[2].group == GroupEdit(true).group);
  const auto groupBytes = [](const JournalStep& step) { return EncodeStep(JournalHeader(kGame), step).size(); };
  // A group without a list rewrite is shorter in its fixed part as well as in its number of parts.
  EXPECT_EQ(groupBytes(GroupEdit(false)), kGroupListAt + 2 * kGroupPartBytes + 4);
  EXPECT_EQ(groupBytes(GroupEdit(true)), kGroupStepFixedBytes + 4 * kGroupPartBytes);

  const size_t header = JournalHeader(kGame).size();
  const size_t second = header + kJournalStepBytes;  // the first group
  std::string flipped = bytes;
  flipped[second + kGroupListAt + 9] ^= 0x01;  // a byte of its first part
  // The group is the last step here, so a count of 3 for its 2 parts reaches past the end of the
  // journal.
  std::string tooMany = JournalOf({Edit(1040, 0, 10)}) + EncodeStep(JournalHeader(kGame), GroupEdit(false));
  tooMany[second + kGroupPartCountAt] = 3;  // more parts than it holds
  // Matches the group made first, but a later edit has been done since, so it is refused and 2
  // steps remain.
  JournalStep inPlaceUndo = GroupEdit(false);
  inPlaceUndo.kind = StepKind::Undo;
  const struct Case {
    const char* what;
    std::string bytes;
    size_t steps;
  } cases[] = {
      {"a part's byte changed", flipped, 1},
      {"cut inside the group", bytes.substr(0, second + 20), 1},
      {"a count of parts past the end", tooMany, 1},
      {"an undo of a group that is not the last done", JournalOf({GroupEdit(false), Edit(1040, 10, 50), inPlaceUndo}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadJournal(c.bytes, kGame).steps, c.steps);
  }
}

// Each big group holds just over half the bound. If the bound were 10, each would have 6 parts and
// two would have 12, so the plain edit and then the first group are dropped, and one group of 6 is
// left.
TEST(JournalTest, TheHistoryKeepsToItsBoundOfParts) {
  EditHistory history;
  JournalStep big = GroupEdit(false);
  big.group->parts.assign(kJournalParts / 2 + 1, big.group->parts.front());
  ASSERT_TRUE(ApplyStep(history, Edit(1040, 0, 10)));
  ASSERT_TRUE(ApplyStep(history, big));
  ASSERT_TRUE(ApplyStep(history, big));
  // The two groups pass the bound: the oldest edits go until they keep to it.
  EXPECT_EQ(history.edits.size(), 1u);
  EXPECT_EQ(history.parts, kJournalParts / 2 + 1);
  // This group alone is over the bound. Dropping older edits could not make room for it, so the
  // step is refused.
  big.group->parts.resize(kJournalParts + 1);
  EXPECT_FALSE(ApplyStep(history, big)) << "a group of more parts than the history keeps";
}
