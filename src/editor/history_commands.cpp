// Undo and redo: the journal's next step, taken through the write-back.
#include <string>
#include <utility>

#include "catalogue/catalogue.h"
#include "editor/carry.h"
#include "editor/commands.h"
#include "editor/hover.h"
#include "editor/selection.h"
#include "history/journal.h"
#include "wad/level_things.h"
#include "wad/records.h"

namespace {
Thing ThingOf(const RecordBytes& bytes) { return DecodeThing(RecordOf(bytes), 0); }

// "undid move of Imp", "redid retype to Shotgun": what the step changed, and
// the thing as the record now holds it.
std::string StepNotice(EditorRun& run, bool undo, const JournalStep& step) {
  const std::string done = undo ? "undid " : "redid ";
  if (step.lump) {
    // An undo that adds the record takes back its removal; a redo that adds it, its addition.
    const bool added = step.lump->adds != undo;
    return done + (added ? "addition of " : "removal of ") +
           CatalogueNameOfType(run.catalogue, ThingOf(step.lump->bytes).type);
  }
  const Thing was = ThingOf(step.from), now = ThingOf(step.to);
  const std::string name = CatalogueNameOfType(run.catalogue, now.type);
  if (was.type != now.type) return done + (undo ? "retype of " : "retype to ") + name;
  if (was.x != now.x || was.y != now.y) return done + "move of " + name;
  if (was.angle != now.angle) return done + "turn of " + name;
  const int32_t switched = was.flags ^ now.flags;
  std::string flags;
  const std::pair<int32_t, const char*> words[] = {{kAllSkills, "skills"}, {kAmbush, "ambush"}, {kMultiplayerOnly, "multiplayer-only"}};
  for (const auto& [bits, word] : words) {
    if (switched & bits) flags += (flags.empty() ? "" : " and ") + std::string(word);
  }
  if (flags.empty() && switched != 0) flags = "flags";
  return done + (flags.empty() ? "edit" : flags) + " of " + name;
}

// Undo or redo through the write-back, which writes nothing when another
// program changed the record since; the picture is drawn again, so the cross
// shows where the record now puts it, in any view.
void TakeStep(EditorRun& run, bool undo) {
  // The last step taken by any instance on this file, and nobody else's in between.
  const JournalHold hold(run.journal, run.level.file);
  JournalStep step{};
  if (!(undo ? NextUndo(run.journal.history, step) : NextRedo(run.journal.history, step))) {
    ShowNotice(run, undo ? "nothing to undo" : "nothing to redo");
    return;
  }
  const int32_t n = step.lump ? (step.lump->entryOffset == ThingsEntryOffset(run.level) ? 0 : -1)
                              : ThingAtOffset(run.level, step.offset);
  if (n == -1) {
    ShowNotice(run, undo ? "undo is on another level" : "redo is on another level");
    return;
  }
  ThingChange change;
  change.record = RecordOf(step.to);
  change.expected = RecordOf(step.from);
  change.journalAs = step.kind;
  if (step.lump) change.lumpStep = step.lump;
  if (!Commit(run, n, change).written) {
    ShowNotice(run, "changed elsewhere");
    return;
  }
  run.session.pass.redrawPending = true;
  ShowNotice(run, StepNotice(run, undo, step));
}
}  // namespace

void UndoCommand(EditorRun& run) {
  if (run.session.selection.carried) {
    CancelGroupCarry(run);
  } else if (run.session.carry.carrying) {
    CancelCarry(run);
  } else {
    TakeStep(run, true);
  }
}

void RedoCommand(EditorRun& run) {
  if (!run.session.carry.carrying && !run.session.selection.carried) TakeStep(run, false);
}
