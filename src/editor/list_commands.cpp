// Things added to the level's list and taken out of it: Insert, Delete, copy and paste.
#include "catalogue/catalogue.h"
#include "editor/carry.h"
#include "editor/commands.h"
#include "editor/hover.h"
#include "editor/selection.h"
#include "wad/level_things.h"

namespace {
// A new thing at the pointer's map point, as a drop would place it, after the last record.
void AddThing(EditorRun& run, Thing thing, const std::string& done) {
  TakePointerAsPending(run);
  thing.x = run.session.carry.pendingX;
  thing.y = run.session.carry.pendingY;
  ThingChange change;
  change.added = EncodeThing(thing);
  if (!Commit(run, 0, change).written) {
    ShowNotice(run, "no room for more things");
    return;
  }
  run.session.pass.redrawPending = true;
  ShowNotice(run, done + " " + CatalogueNameOfType(run.catalogue, thing.type));
}
}  // namespace

// Insert: the type from the list; facing east, on every skill, no other flag.
void InsertThingCommand(EditorRun& run) {
  if (run.session.carry.carrying || run.session.selection.carried || !CanChooseType(run)) return;
  const CatalogueEntry& entry = run.catalogue.entries[ChooseType(run)];
  Thing thing{};
  thing.type = CatalogueTypeOf(entry);
  thing.flags = kAllSkills;
  AddThing(run, thing, "added");
}

void PasteThingCommand(EditorRun& run) {
  if (run.session.carry.carrying || run.session.selection.carried) return;
  if (PasteGroup(run)) return;
  const ClipboardState& clipboard = run.session.clipboard;
  if (!clipboard.copied) {
    ShowNotice(run, "nothing copied");
    return;
  }
  AddThing(run, clipboard.thing, "pasted");
}

void CopyThingCommand(EditorRun& run) {
  const HoverState& hover = run.session.hover;
  if (SelectionTargeted(run)) {
    CopyGroup(run);
    return;
  }
  if (hover.thing == -1) return;
  run.session.clipboard = ClipboardState{true, hover.record};
  run.session.selection.copied.clear();
  ShowNotice(run, "copied " + CatalogueNameOfType(run.catalogue, hover.record.type));
}

// The carried thing, or the one the hover label names; the records after it close the gap.
void DeleteThingCommand(EditorRun& run) {
  CarryState& carry = run.session.carry;
  if (run.session.selection.carried) return;
  if (!carry.carrying && SelectionTargeted(run)) {
    DeleteGroup(run);
    return;
  }
  const int32_t n = carry.carrying ? carry.selectedThing : run.session.hover.thing;
  if (carry.carrying) CancelCarry(run);
  if (n == -1) return;
  ThingChange change;
  change.removed = true;
  const ThingWrite write = Commit(run, n, change);
  if (!write.written) return;
  run.session.pass.redrawPending = true;
  ShowNotice(run, "deleted " + CatalogueNameOfType(run.catalogue, DecodeThing(write.before, n).type));
}
