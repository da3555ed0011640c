/*
 * Takes one undo or redo step of the journal's history and carries it out on the level file.
 * TakeJournalStep finds the step under the journal hold; a group goes to TakeGroupStep, any other
 * step to WriteBackThing. A step is written only where the file still holds what the step starts
 * from, and the outcome tells why it was not.
 */
#include "wad/edit_operation.h"

#include "wad/group_writes.h"
#include "wad/things_lump.h"

namespace {
// A step of several changes, checked against the file before anything is written.
StepOutcome TakeGroupStep(LevelFile& level, UndoJournalRecord& journal, const JournalStep& step) {
  const GroupChange& group = *step.group;
  const bool forward = step.kind != StepKind::Undo;
  if (!group.list) {
    for (size_t i = 0; i < group.parts.size(); ++i) {
      if (ThingAtOffset(level, group.parts[i].at) == -1) return StepOutcome::OtherLevel;
      // Offsets must rise strictly: 100, 110, 110 is refused at the third part, so no record is
      // changed twice.
      if (i > 0 && group.parts[i].at <= group.parts[i - 1].at) return StepOutcome::Refused;
    }
    CheckWadStillOpenFile(level);
    return RewriteInPlace(level, journal, group.parts, forward, step) ? StepOutcome::Written
                                                                      : StepOutcome::ChangedElsewhere;
  }
  if (group.list->entryOffset != ThingsEntryOffset(level)) return StepOutcome::OtherLevel;
  const ThingsListRecord held = ReadThingsList(level);
  const auto [from, to] = *ListStatesOf(step);
  // The file's length is not compared, only the list's place, size and check.
  if (held.entryOffset != group.list->entryOffset || held.now.position != from.position ||
      held.now.sizeBytes != from.sizeBytes || held.now.check != from.check) {
    return StepOutcome::ChangedElsewhere;
  }
  std::vector<uint8_t> list;
  if (!ListAcross(held.bytes, group.parts, forward, list)) return StepOutcome::ChangedElsewhere;
  // Given the journal's state, PlanList puts the list exactly there, and atEnd plays no part.
  const std::optional<ListPlan> plan = PlanList(level, journal, held, list, &to, from, false);
  if (!plan) return StepOutcome::Refused;
  // Journaled only once nothing can refuse the step, yet before WriteList, which relies on it.
  JournalStepTaken(journal, step);
  WriteList(level, held, list, *plan);
  return StepOutcome::Written;
}
}  // namespace

StepTaken TakeJournalStep(LevelFile& level, UndoJournalRecord& journal, bool undo) {
  // The last step taken by any instance on this file, and nobody else's in between.
  const JournalHold hold(journal, level.file);
  // Comes before any offset is compared, as another instance's step may have moved the list.
  TakeJournaledThingsEntry(level, journal.history);
  StepTaken taken{StepOutcome::NothingLeft, {}};
  if (!(undo ? NextUndo(journal.history, taken.step) : NextRedo(journal.history, taken.step))) return taken;
  const JournalStep& step = taken.step;
  if (step.group) {
    taken.outcome = TakeGroupStep(level, journal, step);
    return taken;
  }
  // For a list step 0 only means found: ResizeThings takes the record from lumpStep.
  const int32_t n = step.lump ? (step.lump->entryOffset == ThingsEntryOffset(level) ? 0 : -1)
                              : ThingAtOffset(level, step.offset);
  if (n == -1) {
    taken.outcome = StepOutcome::OtherLevel;
    return taken;
  }
  ThingChange change;
  // from and to already run in the step's direction, so undo and redo need no swap.
  change.record = RecordOf(step.to);
  change.expected = RecordOf(step.from);
  change.journalAs = step.kind;
  if (step.lump) change.lumpStep = step.lump;
  // The write-back writes nothing when another program changed the record since.
  taken.outcome = WriteBackThing(level, journal, n, change).written ? StepOutcome::Written : StepOutcome::ChangedElsewhere;
  return taken;
}
