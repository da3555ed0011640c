// Many changes of a level's things as one edit: one journal step, and at most
// one rewrite of the THINGS list, so that a kill leaves all of it or none.
#pragma once

#include <cstdint>
#include <vector>

#include "history/journal.h"
#include "wad/records.h"
#include "wad/wad_file.h"

// Thing numbers name the list as it stands before the operation; additions go
// after the last record, in order (their n is ignored). A thing may be changed
// more than once (the changes apply in order); a thing removed is named by no
// other edit.
struct ThingEdit {
  int32_t n;
  ThingChange change;
};
struct EditOperation {
  std::vector<ThingEdit> edits;
};
struct OperationWrite {
  bool written = true;
  std::vector<ThingWrite> writes;  // one per edit, in order
};

// Commits the operation under a journal hold. One edit is WriteBackThing's;
// more are one step: record changes alone as one write of the bytes from the
// first record changed to the last, anything added or removed as one new list
// (ResizeThings' rules). The step is on disk before the file is written.
// Refused, nothing written: a thing that is not one of the level's, a removal
// named twice or with a change, an expected record the file does not hold, a
// journal change (lumpStep) in a group, no room for the list, or more parts
// than the journal keeps (kJournalParts).
OperationWrite CommitOperation(LevelFile& level, UndoJournalRecord& journal, const EditOperation& operation);

// Undo (undo=true) or redo of the journal's next step, under a journal hold,
// checked against the file before anything is written: ChangedElsewhere when
// the file does not hold what the step leaves from, OtherLevel when its records
// are not this level's, Refused when it cannot be written (no room).
enum class StepOutcome { Written, NothingLeft, OtherLevel, ChangedElsewhere, Refused };
struct StepTaken {
  StepOutcome outcome;
  JournalStep step;
};
StepTaken TakeJournalStep(LevelFile& level, UndoJournalRecord& journal, bool undo);

// What a step of several changes did, for its notice: a change of type is a
// retype, else one of position a move, else a property change.
struct GroupCounts {
  int32_t moves = 0, properties = 0, retypes = 0, additions = 0, removals = 0;
};
GroupCounts CountGroup(const GroupChange& group);
