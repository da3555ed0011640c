/*
 * Keeps a set of thing numbers as the selection and turns each group action into one
 * EditOperation. PressLeft decides what a press begins, TrackSelection moves the box or the
 * carried crosses on each pass, and EndBox or DropGroup finishes. The edits read the things afresh
 * from the file, build one change for each through OperationOn and write them through CommitGroup.
 * The set holds record numbers, so KeepSelectionValid has to drop it once the list's count or the
 * skill view differs from what Select noted.
 */
#include "editor/selection.h"

#include <algorithm>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/carry.h"
#include "editor/commands.h"
#include "editor/hover.h"
#include "editor/labels.h"
#include "mapview/draw.h"
#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "pointer/mouse.h"
#include "wad/edit_operation.h"
#include "wad/level_things.h"
#include "wad/records.h"

namespace {
SelectionState& Selection(EditorRun& run) { return run.session.selection; }

// The one place where the set is replaced: it notes the skill view and the thing count the numbers
// belong to, which KeepSelectionValid later compares. An unchanged set returns early and costs no
// redraw.
void Select(EditorRun& run, ThingNumbers things) {
  SelectionState& selection = Selection(run);
  if (things == selection.things) return;
  selection.things = std::move(things);
  selection.skill = run.view.skill;
  selection.thingCount = run.level.thingCount;
  run.session.pass.redrawPending = true;
}

// The selected things of the lump, in record order.
std::vector<Thing> SelectedThingsOf(EditorRun& run, const LevelThings& level) {
  std::vector<Thing> things;
  for (int32_t n : Selection(run).things) {
    // A number the list does not hold is skipped, so the result can be shorter than the selection.
    if (const Thing* thing = ThingNumbered(level, n)) things.push_back(*thing);
  }
  return things;
}

// The same as the file holds them now, for an edit.
std::vector<Thing> SelectedThings(EditorRun& run) { return SelectedThingsOf(run, ReadLevelThings(run.level)); }

struct BoxEdges {
  int32_t x1, y1, x2, y2;
};
// A drag can run in any direction: pressed at (300, 200) and now at (100, 50), the edges are 100,
// 50, 300, 200.
BoxEdges EdgesOf(const SelectionState& selection) {
  return BoxEdges{std::min(selection.boxX, selection.toX), std::min(selection.boxY, selection.toY),
                  std::max(selection.boxX, selection.toX), std::max(selection.boxY, selection.toY)};
}

// The box's outline, in the frame only: the map layer puts back what it covered.
void DrawBox(EditorRun& run, int16_t color) {
  const auto [x1, y1, x2, y2] = EdgesOf(Selection(run));
  MouseHide(run.pointer);
  if (color == Black) {
    // Only the four sides are put back, each one pixel wide, as the outline never touched the
    // inside.
    RestoreMapArea(run.view, x1, y1, x2, y1);
    RestoreMapArea(run.view, x1, y2, x2, y2);
    RestoreMapArea(run.view, x1, y1, x1, y2);
    RestoreMapArea(run.view, x2, y1, x2, y2);
  } else {
    SetColor(color);
    Rectangle(x1, y1, x2, y2);
    SetColor(White);
  }
  // The outline may have crossed labels, or the restored map may have wiped parts of them, so they
  // are shown again over the same area.
  ShowLabelsOver(run, x1, y1, x2, y2);
  MouseShow(run.pointer);
}

// Turns the finished box into a selection by screen position, not map position: a thing counts
// when its projected point lies within the edges or on them. The new set replaces the old one, and
// a box around nothing clears it.
void EndBox(EditorRun& run) {
  SelectionState& selection = Selection(run);
  DrawBox(run, Black);
  selection.boxing = false;
  if (selection.toX == selection.boxX && selection.toY == selection.boxY) {
    Select(run, {});  // a click on empty floor; with nothing selected, nothing happens
    return;
  }
  const BoxEdges box = EdgesOf(selection);  // not bindings: clang 14 captures none in a lambda
  ThingNumbers inside;
  ForEachThing(run.level, [&](const Thing& thing) {
    if (!ShownInSkillView(thing, run.view.skill)) return;
    const ScreenPoint point = ProjectThing(run.view.current, thing.x, thing.y);
    if (point.sx >= box.x1 && point.sx <= box.x2 && point.sy >= box.y1 && point.sy <= box.y2) inside.insert(thing.number);
  });
  Select(run, std::move(inside));
}

// The group's crosses moved by (dx, dy) pixels, in the frame only; color Black
// puts back the map under them. The things as the pass last read them.
void DrawGroup(EditorRun& run, const std::vector<Thing>& things, int32_t dx, int32_t dy, int16_t color) {
  MouseHide(run.pointer);
  for (const Thing& thing : things) {
    const ScreenPoint point = ProjectThing(run.view.current, thing.x, thing.y);
    const int32_t x = point.sx + dx, y = point.sy + dy;
    // Putting back the 3 by 3 pixels around the point removes the cross; the same square is then
    // given its labels again.
    if (color == Black) {
      RestoreMapArea(run.view, x - 1, y - 1, x + 1, y + 1);
    } else {
      DrawCross(x, y, color);
    }
    ShowLabelsOver(run, x - 1, y - 1, x + 1, y + 1);
  }
  MouseShow(run.pointer);
}

void WaitForRelease(EditorRun& run) {
  while (MouseButtonDown(run.pointer, kLeftButton)) ReleaseTimeSlice();
}

// After a group edit: what it did, on the second line.
void Tell(EditorRun& run, const std::string& done, size_t count) { ShowNotice(run, done + " " + CountOfThings(count)); }

// refusal: what a refused write says; only additions are refused for want of room alone.
bool CommitGroup(EditorRun& run, const EditOperation& operation, const char* refusal = "changed elsewhere") {
  // With no edits there is nothing to write, no journal step and no notice; callers see the same
  // false as for a refused write and stay silent too.
  if (operation.edits.empty()) return false;
  const OperationWrite write = CommitOperation(run.level, run.journal, operation);
  AfterWrite(run);
  if (!write.written) {
    ShowNotice(run, refusal);
    return false;
  }
  run.session.pass.redrawPending = true;
  return true;
}

// Each thing's change, with the record the file holds now expected, so that another program's edit refuses all.
EditOperation OperationOn(const std::vector<Thing>& things, const std::function<ThingChange(const Thing&)>& change) {
  EditOperation operation;
  for (const Thing& thing : things) {
    ThingChange one = change(thing);
    one.expected = EncodeThing(thing);
    operation.edits.push_back(ThingEdit{thing.number, one});
  }
  return operation;
}
}  // namespace

bool IsSelected(const EditorRun& run, int32_t n) { return run.session.selection.things.count(n) != 0; }

bool SelectionTargeted(const EditorRun& run) {
  // While the group is carried no key acts on the thing under it, as none does under a single carried thing.
  if (run.session.selection.carried) return true;
  const int32_t named = run.session.hover.thing;
  return !run.session.selection.things.empty() && (named == -1 || IsSelected(run, named));
}

std::string SelectionLabel(const EditorRun& run) {
  const size_t count = run.session.selection.things.size();
  return count == 0 ? "" : CountOfThings(count) + " selected";
}

void KeepSelectionValid(EditorRun& run) {
  SelectionState& selection = Selection(run);
  // The group stays as it was picked up until it is dropped or cancelled.
  if (selection.things.empty() || selection.carried) return;
  // A different count means records were added or removed, after which the old numbers may name
  // other things; the selection is dropped whole rather than matched up again.
  if (selection.skill != run.view.skill || selection.thingCount != run.level.thingCount) {
    Select(run, {});
    return;
  }
  // A thing an edit took out of the skill view shown leaves the selection: only things drawn are selected.
  const LevelThings& things = run.level.things;
  // The version spares the walk below on passes where the things have not changed since the last
  // check.
  if (selection.version == things.version) return;
  selection.version = things.version;
  ThingNumbers shown;
  for (int32_t n : selection.things) {
    const Thing* thing = ThingNumbered(things, n);
    if (thing != nullptr && ShownInSkillView(*thing, run.view.skill)) shown.insert(n);
  }
  Select(run, std::move(shown));
}

// The cases are tried in order: Shift on a thing, then a selected thing, then any other thing,
// then empty floor. Shift over empty floor therefore begins a box like a plain press.
void PressLeft(EditorRun& run) {
  SelectionState& selection = Selection(run);
  const StackHit hit = ThingAtPointer(run);
  const PassState& pass = run.session.pass;
  if (hit.thing != -1 && ShiftKeyHeld()) {
    // Worked on as a copy, since Select compares the new set with the stored one; changed in
    // place, the two would be equal and no redraw would follow.
    ThingNumbers things = selection.things;
    if (!things.erase(hit.thing)) things.insert(hit.thing);
    Select(run, std::move(things));
    WaitForRelease(run);
    return;
  }
  if (hit.thing != -1 && IsSelected(run, hit.thing)) {
    selection.carried = true;
    // The pickup point is the origin of all later offsets; TrackSelection and DropGroup both
    // measure from it.
    selection.fromX = pass.pointerX;
    selection.fromY = pass.pointerY;
    selection.shownDx = 0;
    selection.shownDy = 0;
    run.session.pass.redrawPending = true;  // the map without the group, its crosses drawn over it
    // The group is dropped by a second press, so the one that picked it up has to end first.
    WaitForRelease(run);
    return;
  }
  if (hit.thing != -1) {
    PickUp(run);
    return;
  }
  // No wait for the release here: the button stays down during the drag, and TrackSelection takes
  // its release as the end of the box.
  selection.boxing = true;
  selection.boxX = selection.toX = pass.pointerX;
  selection.boxY = selection.toY = pass.pointerY;
}

void TrackSelection(EditorRun& run) {
  SelectionState& selection = Selection(run);
  const PassState& pass = run.session.pass;
  if (selection.boxing) {
    if (pass.pointerX != selection.toX || pass.pointerY != selection.toY) {
      // Erased before toX and toY change, because DrawBox takes the edges from them and would
      // otherwise miss the old outline.
      DrawBox(run, Black);
      selection.toX = pass.pointerX;
      selection.toY = pass.pointerY;
      DrawBox(run, kSelectedColor);
    }
    if (!MouseButtonDown(run.pointer, kLeftButton)) EndBox(run);
    return;
  }
  if (!selection.carried) return;
  const int32_t dx = pass.pointerX - selection.fromX, dy = pass.pointerY - selection.fromY;
  if (dx == selection.shownDx && dy == selection.shownDy) return;
  // Taken from the things already in memory, as this runs on each pass; DropGroup reads the file
  // when it writes.
  const std::vector<Thing> things = SelectedThingsOf(run, run.level.things);
  // All old crosses go before any new one is drawn; done thing by thing, erasing one could wipe a
  // neighbour's new cross.
  DrawGroup(run, things, selection.shownDx, selection.shownDy, Black);
  selection.shownDx = dx;
  selection.shownDy = dy;
  DrawGroup(run, things, dx, dy, kSelectedColor);
}

void ShowCarriedGroup(EditorRun& run) {
  const SelectionState& selection = Selection(run);
  if (selection.carried) {
    // The redraw has wiped the crosses, so they are only drawn again, at the offset last shown,
    // with nothing to erase.
    DrawGroup(run, SelectedThingsOf(run, run.level.things), selection.shownDx, selection.shownDy, kSelectedColor);
  }
}

void DropGroup(EditorRun& run) {
  SelectionState& selection = Selection(run);
  const PassState& pass = run.session.pass;
  // The offset is in pixels: picked up at (100, 80) and dropped at (130, 70) it is (30, -10),
  // added to each thing's screen point before that is turned back into map units.
  const int32_t dx = pass.pointerX - selection.fromX, dy = pass.pointerY - selection.fromY;
  selection.carried = false;
  const LevelView& view = run.view.current;
  const std::vector<Thing> things = SelectedThings(run);
  const EditOperation operation = OperationOn(things, [&](const Thing& thing) {
    const ScreenPoint point = ProjectThing(view, thing.x, thing.y);
    const MapPoint to = UnprojectWide(view, point.sx + dx, point.sy + dy);
    ThingChange change;
    change.position = MapPosition{to.x, to.y};
    return change;
  });
  run.session.pass.redrawPending = true;
  WaitForRelease(run);
  // Put down where it stood: nothing to write, and nothing moved to tell of.
  const bool moves = std::any_of(operation.edits.begin(), operation.edits.end(), [](const ThingEdit& edit) {
    // The stored bytes are compared, not the pixel offset, so a move that leaves each record the
    // same writes nothing. One differing record is enough to commit the whole operation.
    return BytesOf(ApplyChange(*edit.change.expected, edit.change)) != BytesOf(*edit.change.expected);
  });
  if (moves && CommitGroup(run, operation)) Tell(run, "moved", things.size());
}

void CancelGroupCarry(EditorRun& run) {
  Selection(run).carried = false;
  run.session.pass.redrawPending = true;
}

void EditGroupProperty(EditorRun& run, int turns, uint8_t flagsFlip) {
  const std::vector<Thing> things = SelectedThings(run);
  // A flag is set on all when any lacks it, and cleared on all when all have it.
  const bool allHave = std::all_of(things.begin(), things.end(), [&](const Thing& t) { return (t.flags & flagsFlip) == flagsFlip; });
  const EditOperation operation = OperationOn(things, [&](const Thing& thing) {
    ThingChange change;
    if (turns != 0) change.angle = TurnedAngle(static_cast<int16_t>(thing.angle), turns);
    // Only the bits a thing lacks are flipped: with mask 8, flags 7 give 8 and flags 15 give 0, so
    // both end with the bit set. For a turn the mask is 0 and so is the flip.
    change.flagsFlip = allHave ? flagsFlip : static_cast<uint8_t>(flagsFlip & ~thing.flags);
    return change;
  });
  if (CommitGroup(run, operation)) {
    Tell(run, turns != 0 ? "turned" : (allHave ? "cleared the flag of" : "set the flag of"), things.size());
  }
}

void RetypeGroup(EditorRun& run) {
  const CatalogueEntry& entry = run.catalogue.entries[ChooseType(run)];
  // Read after the type is chosen, so that the expected records are those the file holds once the
  // list is closed.
  const std::vector<Thing> things = SelectedThings(run);
  const EditOperation operation = OperationOn(things, [&](const Thing&) {
    ThingChange change;
    change.type = ThingType{entry.typeLowValue, entry.typeHighValue};
    return change;
  });
  if (CommitGroup(run, operation)) Tell(run, "retyped", things.size());
}

void DeleteGroup(EditorRun& run) {
  const std::vector<Thing> things = SelectedThings(run);
  const EditOperation operation = OperationOn(things, [](const Thing&) {
    ThingChange change;
    change.removed = true;
    return change;
  });
  if (CommitGroup(run, operation)) {
    // The records left behind have closed the gaps, so the old numbers would now name other
    // things.
    Select(run, {});
    Tell(run, "deleted", things.size());
  }
}

void CopyGroup(EditorRun& run) {
  Selection(run).copied = SelectedThings(run);
  // Only one kind of copy is held at a time: this clears the single thing, as CopyThingCommand
  // clears the group.
  run.session.clipboard.copied = false;
  Tell(run, "copied", Selection(run).copied.size());
}

bool PasteGroup(EditorRun& run) {
  const std::vector<Thing>& copied = Selection(run).copied;
  if (copied.empty()) return false;
  TakePointerAsPending(run);
  const CarryState& carry = run.session.carry;
  EditOperation operation;
  for (const Thing& thing : copied) {
    Thing added = thing;
    // Offsets count from the first copied thing: with it at (100, 200) and another at (164, 180),
    // a paste at (0, 0) puts them at (0, 0) and (64, -20).
    added.x = carry.pendingX + (thing.x - copied.front().x);
    added.y = carry.pendingY + (thing.y - copied.front().y);
    ThingChange change;
    change.added = EncodeThing(added);
    operation.edits.push_back(ThingEdit{0, change});
  }
  if (CommitGroup(run, operation, "no room for more things")) Tell(run, "pasted", copied.size());
  // True even after a refused write: a group was there to paste, so PasteThingCommand must not go
  // on to the single thing.
  return true;
}

void SelectAllCommand(EditorRun& run) {
  const FindState& find = run.session.find;
  ThingNumbers things;
  ForEachThing(run.level, [&](const Thing& thing) {
    if (!ShownInSkillView(thing, run.view.skill)) return;
    // With a type chosen in the find state, only things of that type are taken.
    if (find.chosen && thing.type != find.type) return;
    things.insert(thing.number);
  });
  Select(run, std::move(things));
}

void ClearSelectionCommand(EditorRun& run) {
  // A carried group needs its things until it is dropped or cancelled.
  if (Selection(run).carried) return;
  Select(run, {});
}
