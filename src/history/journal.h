// The journal of record changes: every edit of the game file, and every undo
// and redo of one, kept in a state file of its own so that undo reaches back
// over earlier runs. Each change is on disk before the record is written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/layout.h"
#include "platform/binfile.h"
#include "platform/state_file.h"

// Where a level's THINGS lump stands: its directory entry's position and size
// fields, the game file's length, and a check of the lump's bytes.
struct LumpState {
  int32_t position;
  int32_t sizeBytes;
  int32_t fileBytes;
  uint32_t check;
  bool operator==(const LumpState&) const = default;
};
// A record added to the THINGS lump or taken out of it: the lump moves from one
// state to the other, and its directory entry with it.
struct LumpChange {
  int32_t entryOffset;  // the THINGS entry's place in the file
  LumpState from, to;
  int32_t record;  // the place of the record added or removed, from 0, in the larger lump
  bool adds;  // the record is added (else removed)
  RecordBytes bytes;  // its ten bytes
  bool operator==(const LumpChange&) const = default;
};
// The same change the other way: a record added becomes one removed.
LumpChange Reversed(const LumpChange& change);

// One thing's part in a step of several changes, as the edit made it.
enum class PartKind : uint8_t { Change = 'c', Addition = 'a', Removal = 'd' };
struct ThingPart {
  PartKind kind;
  // Rewritten in place: the record's offset in the file. In a new list: its
  // place from 0 in the list before (an addition's, in the list after).
  int32_t at;
  RecordBytes before, after;  // of an addition or a removal, its bytes in both
  bool operator==(const ThingPart&) const = default;
};
// The THINGS list written anew: its entry and the lump's state before and after.
struct ListRewrite {
  int32_t entryOffset;
  LumpState from, to;
  bool operator==(const ListRewrite&) const = default;
};
// A step of several changes as the edit made it, whichever way a step takes
// it: records rewritten in place (by rising offset), or, with list set, a new
// list (changes and removals by rising place, then the additions in order).
struct GroupChange {
  std::optional<ListRewrite> list{};
  std::vector<ThingPart> parts;
  bool operator==(const GroupChange&) const = default;
};

// One record of the game file changed from one set of ten bytes to another, or
// a record added or removed (lump set; offset, before and after then unused),
// or several changes (group set; before and after unused).
struct RecordChange {
  int32_t offset;
  RecordBytes before, after;
  std::optional<LumpChange> lump{};
  std::optional<GroupChange> group{};
};

enum class StepKind : uint8_t { Edit = 'E', Undo = 'U', Redo = 'R' };
// A change as the journal stores it: an undo goes from an edit's after to its before.
// A step of a record added or removed holds the lump change the way it goes;
// a step of several changes holds them as the edit made them, and its kind
// says which way it goes (offset: the first part's, or the THINGS entry's).
struct JournalStep {
  StepKind kind;
  int32_t offset;
  RecordBytes from, to;
  std::optional<LumpChange> lump{};
  std::optional<GroupChange> group{};
};
// The lump's states the way the step goes, for a step that writes a new list.
std::optional<std::pair<LumpState, LumpState>> ListStatesOf(const JournalStep& step);

// The check a lump's bytes are known by.
uint32_t BytesCheck(const uint8_t* bytes, size_t count);

// Edits kept for each game file; older ones are dropped.
constexpr size_t kJournalEdits = 10000;
// The journal's layout. The header: the magic, the game file's path as its
// length and its bytes, a check of what precedes. Each step after it:
constexpr size_t kJournalMagicBytes = 8;
constexpr size_t kJournalHeaderFixedBytes = kJournalMagicBytes + 4 + 4;  // all but the path
constexpr size_t kStepKindAt = 0;
constexpr size_t kStepOffsetAt = 1;
constexpr size_t kStepFromAt = 5;
constexpr size_t kStepToAt = kStepFromAt + kThingBytes;
constexpr size_t kStepCheckAt = kStepToAt + kThingBytes;  // of the step's bytes before it
constexpr size_t kJournalStepBytes = kStepCheckAt + 4;
// A step of a record added or removed: its kind in lower case ('e', 'u', 'r'),
// the THINGS entry's offset, the lump's state before and after (position, size,
// file length, check), the record's place, 1 when it is added (0 removed), its
// bytes, the check.
constexpr size_t kLumpStateBytes = 16;
constexpr size_t kLumpStepEntryAt = 1;
constexpr size_t kLumpStepFromAt = 5;
constexpr size_t kLumpStepToAt = kLumpStepFromAt + kLumpStateBytes;
constexpr size_t kLumpStepRecordAt = kLumpStepToAt + kLumpStateBytes;
constexpr size_t kLumpStepAddsAt = kLumpStepRecordAt + 4;
constexpr size_t kLumpStepBytesAt = kLumpStepAddsAt + 1;
constexpr size_t kLumpStepCheckAt = kLumpStepBytesAt + kThingBytes;
constexpr size_t kJournalLumpStepBytes = kLumpStepCheckAt + 4;
// A step of several changes: 'G', its kind ('E', 'U', 'R'), the number of parts,
// 1 when it writes a new list (0 in place), then for a list the THINGS entry's
// offset and the lump's state before and after, then each part (its kind 'c',
// 'a' or 'd', where it is, its bytes before and after), then the check.
constexpr char kGroupStepMark = 'G';
constexpr size_t kGroupKindAt = 1;
constexpr size_t kGroupPartCountAt = 2;
constexpr size_t kGroupHasListAt = 6;
constexpr size_t kGroupListAt = 7;
constexpr size_t kGroupListBytes = 4 + 2 * kLumpStateBytes;
constexpr size_t kGroupPartBytes = 1 + 4 + 2 * kThingBytes;
constexpr size_t kGroupStepFixedBytes = kGroupListAt + kGroupListBytes + 4;  // with a list
// Parts of groups kept over all edits; older edits are dropped, and an edit of more is refused.
constexpr size_t kJournalParts = 250000;

// Edits oldest first; the first `done` of them are in the file, the rest can be redone.
struct EditHistory {
  std::deque<RecordChange> edits;
  size_t done = 0;
  size_t parts = 0;  // of the groups among the edits
};

// Applies a step to the history; false, and the history unchanged, when the
// step does not follow from it (an undo of another edit, an edit that changes nothing).
bool ApplyStep(EditHistory& history, const JournalStep& step);
// The step that would take back the last edit done, or redo the last one undone.
bool NextUndo(const EditHistory& history, JournalStep& step);
bool NextRedo(const EditHistory& history, JournalStep& step);

std::string JournalHeader(const std::string& gamePath);
std::string EncodeStep(const std::string& header, const JournalStep& step);

struct JournalReading {
  bool forThisFile = false;  // a sound header that names this game file
  EditHistory history;
  size_t soundBytes = 0;  // the header and the steps before the first unsound one
  size_t steps = 0;
  size_t lumpSteps = 0;  // of the steps, those of a record added or removed
  size_t parts = 0;  // of the steps' groups
  JournalStep last{};  // valid when steps > 0
  size_t lastBytes = 0;  // the last step's size in the journal
};
// Reads a journal up to its first entry that is cut, fails its check or does
// not follow from the ones before; a journal of another file reads as empty.
JournalReading ReadJournal(const std::string& bytes, const std::string& gamePath);
// The history as a journal of its own: its edits, then an undo for each redo step.
std::string CompactJournal(const std::string& gamePath, const EditHistory& history);
// The journal's file name for a game file: a hash of the path and its last part, made safe.
std::string JournalFileName(const std::string& gamePath);

struct UndoJournalRecord {
  EditHistory history;
  std::string gamePath;
  // Not open: no journal file, the history lives in memory only.
  StateFolderRecord folder;
  std::string name;  // the journal's file name in the folder
  std::string path;  // folder and name, for the notice
  std::string header;
  size_t stepsInFile = 0;
  // The journal file as this instance last read or wrote it: while it is so,
  // no other instance has taken a step, and the history holds every one.
  StateFileStamp knownStamp{};
  size_t partsInFile = 0;
  std::string problem;  // why the journal could not be kept, told once at exit
  // The game file's length the last step leaves, when it is a record added or
  // removed that never reached the file or that gives space back: what lies
  // after is space the program appended, to be given back. -1: none.
  int64_t settleBytes = -1;
  // The step that sets settleBytes, and whether it reached the file; the space
  // is cut only when the file shows it is the step's own (SettleAppendedSpace).
  JournalStep settleStep{};
  bool settleDone = false;
};

// Finds, reads and checks the journal of the open game file against the file.
// Never ends the program; a journal that cannot be kept (its folder not the
// user's own, or the game file's folder, among others) leaves undo to this
// run's memory and a problem to tell.
void OpenJournal(UndoJournalRecord& journal, BinaryFile& gameFile);

// Any number of instances share one journal. While a hold lasts no other
// instance changes the journal or, through it, the game file, and the history
// holds every step any of them took: on the first hold the journal is read
// again, and a last step whose record still holds its old bytes in the game
// file (its run ended between the two writes) is dropped. Holds nest.
class JournalHold {
 public:
  JournalHold(UndoJournalRecord& journal, BinaryFile& gameFile);
  ~JournalHold();
  JournalHold(const JournalHold&) = delete;
  JournalHold& operator=(const JournalHold&) = delete;

 private:
  UndoJournalRecord& journal_;
};

// Records a step in the history and, when there is a journal, on disk; taken
// under a hold, with the record written before the hold ends.
void JournalStepTaken(UndoJournalRecord& journal, const JournalStep& step);
void CloseJournal(UndoJournalRecord& journal);
