// The check in the window: run on the level as the file holds it, and the
// problems n and N step through after its panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_run.h"

// The check of the level, its things as the editor reads them; "" in problem,
// or why the file's level cannot be read for it.
LevelCheck CheckOpenLevel(EditorRun& run, std::string& problem);
// While the problems are stepped through: the check again when the things, as
// last read, changed since.
void RefreshCheck(EditorRun& run);
// The editable things with a problem, in record order, of those the skill view shows.
std::vector<Thing> ThingsWithProblems(EditorRun& run);
// ": stuck in a wall;" for the thing's problems while they are stepped through; "" for none.
std::string ProblemWordsOf(const EditorRun& run, int32_t thing);
