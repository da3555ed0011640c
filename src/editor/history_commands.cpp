// Undo and redo: the journal's next step, checked against the file and taken
// by the file layer; the second line says what it did.
#include <string>
#include <utility>

#include "catalogue/catalogue.h"
#include "editor/carry.h"
#include "editor/commands.h"
#include "editor/hover.h"
#include "editor/labels.h"
#include "editor/levels.h"
#include "format/level_code.h"
#include "editor/selection.h"
#include "history/journal.h"
#include "wad/edit_operation.h"
#include "wad/level_things.h"
#include "wad/records.h"

namespace {
Thing ThingOf(const RecordBytes& bytes) { return DecodeThing(RecordOf(bytes), 0); }

// "undid move of 12 things": the kind of change most of a group's things had.
std::string GroupNotice(const std::string& done, const GroupChange& group) {
  const GroupCounts counts = CountGroup(group);
  const int32_t listed = counts.additions + counts.removals;
  if (listed > 0 && counts.moves + counts.properties + counts.retypes == 0) {
    // A group's parts are as the edit made them, whichever way the step goes.
    return done + (counts.additions > 0 ? "addition of " : "removal of ") + CountOfThings(listed);
  }
  const int32_t all = counts.moves + counts.properties + counts.retypes + listed;
  if (counts.retypes == all) return done + "retype of " + CountOfThings(all);
  if (counts.moves == all) return done + "move of " + CountOfThings(all);
  return done + "edit of " + CountOfThings(all);
}

// "undid move of Imp", "redid retype to Shotgun": what the step changed, and
// the thing as the record now holds it.
std::string StepNotice(EditorRun& run, bool undo, const JournalStep& step) {
  const std::string done = undo ? "undid " : "redid ";
  if (step.group) return GroupNotice(done, *step.group);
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

// Nothing is written when another program changed what the step would
// change; the picture is drawn again, so the crosses show where the records
// now put them, in any view.
void TakeStep(EditorRun& run, bool undo) {
  const StepTaken taken = TakeJournalStep(run.level, run.journal, undo);
  switch (taken.outcome) {
    case StepOutcome::NothingLeft: ShowNotice(run, undo ? "nothing to undo" : "nothing to redo"); return;
    case StepOutcome::OtherLevel: {
      const std::string what = undo ? "undo is on another level" : "redo is on another level";
      const int16_t code = LevelCodeHolding(run, taken.step.offset);
      ShowNotice(run, code == 0 ? what : what + " (" + LevelMarkerName(code) + "): Enter opens it");
      run.session.offeredLevel = code;
      return;
    }
    case StepOutcome::ChangedElsewhere:
    case StepOutcome::Refused:
      AfterWrite(run);
      ShowNotice(run, "changed elsewhere");
      return;
    case StepOutcome::Written: break;
  }
  AfterWrite(run);
  run.session.pass.redrawPending = true;
  ShowNotice(run, StepNotice(run, undo, taken.step));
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
