// Many things at once: a selection made with a box, Shift and a click, or
// Ctrl+A, and the edits that act on all of its things as one operation.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_run.h"

bool IsSelected(const EditorRun& run, int32_t n);
// A key acts on the selection when there is one and the second line names no
// thing or a selected one, or while the group is carried; on any other thing
// it acts as on a single thing.
bool SelectionTargeted(const EditorRun& run);
// "12 things selected", or "" with none.
std::string SelectionLabel(const EditorRun& run);
// Ends a selection whose view or list has changed under it.
void KeepSelectionValid(EditorRun& run);

// The left button pressed while nothing is carried: Shift and a click add a
// thing or take it out, a click on a selected thing picks up the group, on
// another thing picks it up alone, and on empty floor begins a box.
void PressLeft(EditorRun& run);
// Each pass while a box is dragged or a group carried: the box or the group's
// crosses follow the pointer; the release ends the box.
void TrackSelection(EditorRun& run);
// The left button pressed while a group is carried: every thing moves by the same offset.
void DropGroup(EditorRun& run);
// u while carrying the group: nothing is written, the crosses go back.
void CancelGroupCarry(EditorRun& run);
// After a redraw: the carried group's crosses over the map again.
void ShowCarriedGroup(EditorRun& run);

// The group edits: each one edit operation, one journal step.
void EditGroupProperty(EditorRun& run, int turns, uint8_t flagsFlip);
void RetypeGroup(EditorRun& run);
void DeleteGroup(EditorRun& run);
void CopyGroup(EditorRun& run);
// Ctrl+V with a group copied: its things with their offsets, the first at the pointer.
bool PasteGroup(EditorRun& run);
