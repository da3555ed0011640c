// Steps of a scripted editing session on the E1M1 scene, each 2500 ms of the
// script, and the script they make, ended by ESC.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "support/program_run.h"

using Adds = std::function<void(std::vector<ScriptEvent>&, uint32_t)>;

// Picks up what lies at (fromX, the scene's row) and drops it at (x, y).
Adds Move(int fromX, int x, int y);
// A right click on (x, the scene's row), then "Barrel" in the list.
Adds RetypeToBarrel(int x);
Adds Key(char key);
// An extended key: 0, then the scan code.
Adds ExtendedKey(char scanCode);
Adds PointerTo(int x, int y);
std::vector<ScriptEvent> ScriptOf(const std::vector<Adds>& steps);
