// Picking a thing up, carrying it, dropping it and retyping it, and the one
// place the loop writes an edit: Commit.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_run.h"
#include "wad/records.h"

// With no name to choose, the type list could never close.
bool CanChooseType(const EditorRun& run);
// The type list at the pointer; the wheel turned while it was open zooms nothing afterwards.
int16_t ChooseType(EditorRun& run);
void TakePointerAsPending(EditorRun& run);

void PickUp(EditorRun& run);
void Drop(EditorRun& run);
void RetypeCarried(EditorRun& run);
void RetypeInPlace(EditorRun& run);
// u while carrying: the thing stays as the file holds it, and the redraw
// shows its cross there again (in the view of now, should it have changed).
void CancelCarry(EditorRun& run);
// A property key: on the carried thing, shown now and written with its drop;
// in Idle, on the thing the hover label names, written at once.
void EditProperty(EditorRun& run, int turns, uint8_t flagsFlip);

// Every write-back of the loop: the level may have lost or regained its player 1 start.
ThingWrite Commit(EditorRun& run, int32_t n, const ThingChange& change);
// What follows every write: the redraw a skill or detail view needs, and the player 1 start warning.
void AfterWrite(EditorRun& run);
// The completed drop or retype: the position, and what the user chose.
void CommitEdit(EditorRun& run);
// What the outer loop does after each write-back.
void StartNextEdit(EditorRun& run);
// The things a redraw leaves out: the one carried.
ThingNumbers LeftOutOfMap(const EditorRun& run);
