/*
 * A pick-up, a drop or a retype only fills the carry state here, and commitPending marks the edit
 * as complete. The edit loop then calls CommitEdit, which turns that state into a ThingChange, and
 * StartNextEdit, which resets the flags for the next edit. A property key on the hovered thing
 * skips the carry state and goes straight to Commit. Commit sends the change to the level and the
 * journal, then lets AfterWrite settle the redraw and the player 1 start warning.
 */
#include "editor/carry.h"

#include "catalogue/catalogue.h"
#include "catalogue/picker.h"
#include "editor/game_pictures.h"
#include "editor/hover.h"
#include "editor/labels.h"
#include "editor/selection.h"
#include "mapview/view.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "pointer/mouse.h"
#include "wad/level_things.h"

bool CanChooseType(const EditorRun& run) { return run.catalogue.lastIndex >= 1; }

int16_t ChooseType(EditorRun& run) {
  const PassState& pass = run.session.pass;
  const int16_t chosen = PickType(run.catalogue, run.pointer, pass.pointerX, pass.pointerY, run.view.maxColor,
                                  TypeListAidsFor(run));
  MouseWheelSteps(run.pointer);
  return chosen;
}

// The drop point is kept in map units, converted with the view of this moment, so a zoom or pan
// later in the same pass cannot shift where the thing lands.
void TakePointerAsPending(EditorRun& run) {
  const PassState& pass = run.session.pass;
  const MapPoint point = UnprojectPoint(run.view.current, pass.pointerX, pass.pointerY);
  run.session.carry.pendingX = point.x;
  run.session.carry.pendingY = point.y;
}

namespace {
// The loop tests whether the button is down, not whether it was just pressed. Without this wait,
// the press that picked a thing up would be taken as its drop in the next pass.
void WaitForLeftRelease(EditorRun& run) {
  while (MouseButtonDown(run.pointer, kLeftButton)) ReleaseTimeSlice();
}

std::string CarriedName(const EditorRun& run) {
  const CarryState& carry = run.session.carry;
  return carry.typeChosen ? run.catalogue.entries[carry.chosenIndex].name
                          : CatalogueNameOfType(run.catalogue, carry.carriedType);
}

void ShowCarryLabel(EditorRun& run, const std::string& name) {
  CarryState& carry = run.session.carry;
  ReplaceLabel(run, kCarryLabelRow, carry.label, ThingLabel(name, carry.carriedAngle, carry.carriedFlags));
}
}  // namespace

void PickUp(EditorRun& run) {
  CarryState& carry = run.session.carry;
  const StackHit hit = ThingAtPointer(run);
  carry.selectedThing = hit.thing;
  if (carry.selectedThing == -1) return;
  const Thing& thing = hit.record;
  carry.chosenIndex = CatalogueIndexOfType(run.catalogue, thing.type);
  carry.angleChosen = false;
  carry.carriedType = thing.type;
  carry.carriedAngle = static_cast<int16_t>(thing.angle);
  carry.carriedFlags = thing.flags;
  // carriedFlags is what the label shows; carriedFlagsFlip collects only the bits to switch, and
  // is what CommitEdit passes on.
  carry.carriedFlagsFlip = 0;
  ShowCarryLabel(run, CatalogueNameOfType(run.catalogue, thing.type));
  carry.carrying = true;
  // carrying must already be true here: LeftOutOfMap reads it, so the redraw leaves the thing out
  // of the picture.
  if (run.view.detail) {
    run.session.pass.redrawPending = true;  // the mark and its facing pixel go with the redraw, in this pass
  } else {
    DrawCrossAtPointer(run, Black);
  }
  WaitForLeftRelease(run);
}

// Nothing is written yet: carrying stays true until StartNextEdit, so a property key read later in
// this pass still joins the same write.
void Drop(EditorRun& run) {
  CarryState& carry = run.session.carry;
  TakePointerAsPending(run);
  carry.commitPending = true;
  EraseLabel(run, kCarryLabelRow, carry.label);
  carry.label.clear();
  DrawCrossAtPointer(run, White);
  WaitForLeftRelease(run);
}

void RetypeCarried(EditorRun& run) {
  CarryState& carry = run.session.carry;
  carry.chosenIndex = ChooseType(run);
  carry.typeChosen = true;
  // The retype sets every skill and clears the other bits; keys after it switch from there.
  carry.carriedFlags = kAllSkills;
  // Flag switches made before the retype are dropped, while an angle already chosen is kept, since
  // angleChosen is not touched.
  carry.carriedFlagsFlip = 0;
  ShowCarryLabel(run, run.catalogue.entries[carry.chosenIndex].name);
}

void RetypeInPlace(EditorRun& run) {
  CarryState& carry = run.session.carry;
  HoverState& hover = run.session.hover;
  if (run.session.selection.carried) return;
  if (hover.noticeShown) return;  // the second line names no thing
  const StackHit hit = ThingAtPointer(run);
  if (hit.thing != -1 && IsSelected(run, hit.thing)) {
    if (!run.session.selection.carried) RetypeGroup(run);
    return;
  }
  carry.selectedThing = hit.thing;
  if (carry.selectedThing == -1) return;
  // A copy changed for the label only; the level itself is written later, by CommitEdit.
  Thing shown = hit.record;
  carry.chosenIndex = ChooseType(run);
  shown.type = CatalogueTypeOf(run.catalogue.entries[carry.chosenIndex]);
  carry.typeChosen = true;
  // CommitEdit writes a position every time, so one must be set here too, or the coordinates of an
  // earlier edit would be written. The pointer used is the one this pass read, not where it was
  // left in the type list.
  TakePointerAsPending(run);
  // Only the low byte is replaced: 0x0108 keeps its 0x0100 and gets kAllSkills below it.
  shown.flags = (shown.flags & ~0xFF) | kAllSkills;
  const std::string name = CatalogueNameOfType(run.catalogue, shown.type);
  hover.name = name;
  ReplaceLabel(run, kHoverLabelRow, hover.label, LabelOfThing(name, shown));
  carry.commitPending = true;
}

void CancelCarry(EditorRun& run) {
  CarryState& carry = run.session.carry;
  EraseLabel(run, kCarryLabelRow, carry.label);
  carry.label.clear();
  // This clears carrying before the redraw, so LeftOutOfMap returns an empty list and the thing is
  // drawn again. The record was never changed, so there is nothing to restore.
  StartNextEdit(run);
  run.session.pass.redrawPending = true;
}

// With nothing carried singly, a targeted selection comes first, then the hovered thing. A turns
// of 0 leaves the angle alone, and flagsFlip is a mask of bits to switch.
void EditProperty(EditorRun& run, int turns, uint8_t flagsFlip) {
  CarryState& carry = run.session.carry;
  HoverState& hover = run.session.hover;
  if (!carry.carrying && SelectionTargeted(run)) {
    if (!run.session.selection.carried) EditGroupProperty(run, turns, flagsFlip);
    return;
  }
  if (carry.carrying) {
    if (turns != 0) {
      carry.carriedAngle = TurnedAngle(carry.carriedAngle, turns);
      carry.angleChosen = true;
    }
    // Both values are switched together so that label and write agree. From flags 0x07, a mask of
    // 0x08 gives 0x0F with a flip of 0x08; the same key again gives 0x07 with a flip of 0, which
    // writes no flag change.
    carry.carriedFlags ^= flagsFlip;
    carry.carriedFlagsFlip ^= flagsFlip;
    // Dropped in this pass: the key still goes into its write-back, but the carry label is gone.
    if (carry.commitPending) return;
    ShowCarryLabel(run, CarriedName(run));
    return;
  }
  if (hover.thing == -1) return;
  ThingChange change;
  if (turns != 0) change.angle = TurnedAngle(static_cast<int16_t>(hover.record.angle), turns);
  change.flagsFlip = flagsFlip;
  const ThingWrite write = Commit(run, hover.thing, change);
  // Taken from the bytes the write returned, so the next key turns or switches from the latest
  // values and not from the older record.
  hover.record = DecodeThing(write.after, hover.thing);
  // The same thing: its new properties show at once, without the pause for a new name.
  ReplaceLabel(run, kHoverLabelRow, hover.label, LabelOfThing(hover.name, hover.record));
}

ThingWrite Commit(EditorRun& run, int32_t n, const ThingChange& change) {
  ThingWrite write = WriteBackThing(run.level, run.journal, n, change);
  // Read before AfterWrite, which clears the flag; read afterwards, it would be false and the
  // notice could not appear.
  const bool taken = run.level.thingsEntryTaken;
  AfterWrite(run);
  if (!write.written && taken) ShowNotice(run, "changed elsewhere");
  return write;
}

void AfterWrite(EditorRun& run) {
  PassState& pass = run.session.pass;
  // Another window's step moved the list: the picture shows the list as it now stands.
  if (run.level.thingsEntryTaken) pass.redrawPending = true;
  run.level.thingsEntryTaken = false;
  // The thing may have left or joined the skill view shown; in the detail view its kind or facing changed.
  if (run.view.skill != SkillView::Every || run.view.detail) pass.redrawPending = true;
  const bool missing = !LevelHasPlayerOneStart(run.level);
  // The label is touched only when the state changes. Redraw and QuitEditor read the same flag, to
  // show the warning again and to repeat it on exit.
  if (missing != pass.playerStartMissing) {
    pass.playerStartMissing = missing;
    if (missing) {
      ShowLabel(run, kWarningLabelRow, kNoPlayerStart);
    } else {
      EraseLabel(run, kWarningLabelRow, kNoPlayerStart);
    }
  }
}

// A move writes the position only; the type, facing and flags only when the user chose them.
void CommitEdit(EditorRun& run) {
  const CarryState& carry = run.session.carry;
  ThingChange change;
  change.position = MapPosition{carry.pendingX, carry.pendingY};
  if (carry.typeChosen) {
    const CatalogueEntry& entry = run.catalogue.entries[carry.chosenIndex];
    change.type = ThingType{entry.typeLowValue, entry.typeHighValue};
  }
  if (carry.angleChosen) change.angle = carry.carriedAngle;
  change.flagsFlip = carry.carriedFlagsFlip;
  // The carry flags are still set after this, so the caller must follow with StartNextEdit, as the
  // loop and ReadOneKey do.
  Commit(run, carry.selectedThing, change);
}

void StartNextEdit(EditorRun& run) {
  CarryState& carry = run.session.carry;
  SetColor(White);
  carry.carrying = false;
  carry.commitPending = false;
  carry.typeChosen = false;
  carry.angleChosen = false;
  carry.carriedFlagsFlip = 0;
}

ThingNumbers LeftOutOfMap(const EditorRun& run) {
  const CarryState& carry = run.session.carry;
  if (run.session.selection.carried) return run.session.selection.things;
  if (!carry.carrying) return {};
  return ThingNumbers{carry.selectedThing};
}
