// The lines over the map: the carried thing (y 0), the thing at the pointer or a
// notice (y 10), the player 1 start warning (y 20) and the detail view's bottom line.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_run.h"

// A thing's name and properties as the labels show them: "Imp 90 123 A M"
// (angle, the skill keys whose bits are on or "-", ambush, multiplayer-only),
// then the later ports' bits as stored, when set: "noDM", "noCoop", "friend".
std::string ThingLabel(const std::string& name, int32_t angle, int32_t flags);

extern const std::string kNoPlayerStart;

// "1 thing", "12 things": the count in the notices of many things.
std::string CountOfThings(int64_t count);

void ShowLabel(EditorRun& run, int32_t y, const std::string& label);
// The map under the label comes back from the map layer; the drawing colour
// is 0 afterwards, as the picker's border after a drop relies on.
void EraseLabel(EditorRun& run, int32_t y, const std::string& label);
void ReplaceLabel(EditorRun& run, int32_t y, std::string& label, const std::string& text);
// The labels whose rows the area (x1..x2, y1..y2) touches shown again over it,
// the drawing colour kept.
void ShowLabelsOver(EditorRun& run, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A cross at the pointer in the map and its layer; the pointer is hidden so the
// cross is neither covered by it nor carried along.
void DrawCrossAtPointer(EditorRun& run, int16_t color);
