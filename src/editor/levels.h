// Every level of the game file from the window: the next and the previous in
// the directory's order, a list to pick from, and the level an undo is on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_run.h"

// The levels the start-up prompt could open, in the directory's order: the
// maps of a Doom II file, else E1M1 to E3M9 (to E4M9 with a fourth episode).
std::vector<int16_t> LevelsOfFile(EditorRun& run);
// The level of this code as the file stands, with the checks of the start-up;
// the edit session begins again, but for what was copied.
void OpenOtherLevel(EditorRun& run, int16_t levelCode);
// The level whose things the position lies in (a journal step's place), 0 for none the window can open.
int16_t LevelCodeHolding(EditorRun& run, int32_t position);
