// The list of keys and buttons, shown over the map until a key or a click.
#pragma once

#include <string>
#include <vector>

#include "pointer/mouse.h"

// One line for each entry of the key table, in its order: the name, then what it does.
std::vector<std::string> HelpLines();
// Draws the list over the screen, waits for any key or button (a button's
// release too, so that the click acts on nothing else) and puts back the
// screen as it was, the drawing colour included.
void ShowHelpPanel(PointerState& pointer);
