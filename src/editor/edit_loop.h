// The editing loop: hover label, pick up, drop, retype, and the exit.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_run.h"
#include "wad/records.h"


// A thing's name and properties as the labels show them: "Imp 90 123 A M"
// (angle, the skill keys whose bits are on or "-", ambush, multiplayer-only).
std::string ThingLabel(const std::string& name, int16_t angle, uint8_t flagsLow);

[[noreturn]] void EditLoop(EditorRun& run);
[[noreturn]] void QuitEditor(EditorRun& run);
