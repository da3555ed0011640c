// The check's panel: the counts and the problems by kind, over the map until a key or a click.
#pragma once

#include <string>
#include <vector>

#include "check/check_report.h"
#include "pointer/mouse.h"

// The panel's lines: a table of the counts, then each kind of problem with its
// number, the level's own problems in words, and the things of each type.
std::vector<std::string> CheckPanelLines(const LevelCheck& check, const TypeNamer& name);
// Draws the lines under the title, waits for a key or a button and puts the screen back.
void ShowCheckPanel(PointerState& pointer, const std::string& title, const std::vector<std::string>& lines);
