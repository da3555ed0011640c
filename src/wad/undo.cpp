/*
 * Both directions share TakeStep, which compares the record with the step's from bytes, then
 * journals the step and writes its to bytes.
 */
#include "wad/undo.h"

#include "wad/records.h"

namespace {
UndoOutcome TakeStep(bool found, const JournalStep& step) {
  if (!found) return UndoOutcome::NothingToDo;
  RecordBytes now{};
  // A failed read also counts as changed, so nothing is journalled.
  if (ReadRecordAt(step.offset, now) != 0 || now != step.from) return UndoOutcome::ChangedElsewhere;
  JournalStepTaken(step);
  WriteRecordAt(step.offset, step.to);
  return UndoOutcome::Done;
}
}  // namespace

UndoOutcome UndoLastEdit(JournalStep& step) { return TakeStep(NextUndo(UndoJournal.history, step), step); }

UndoOutcome RedoLastUndone(JournalStep& step) { return TakeStep(NextRedo(UndoJournal.history, step), step); }
