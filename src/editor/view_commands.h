// What the window shows of the level: zoom, pan, the opening view, the skill
// view, the detail view and its bottom line.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_run.h"
#include "mapview/view.h"

// The view, drawn again at the next redraw when it differs from the current one.
void ShowView(EditorRun& run, const LevelView& view);
// Steps of the zoom, in (negative) or out, about the pointer.
void Zoom(EditorRun& run, int32_t steps);
// The detail view's bottom line: the pointer's map position, the scale and the
// skill view, then the later ports' bits of the thing named, as those ports honour them.
void UpdateBottomLine(EditorRun& run);
// "  noDM  friend": the honoured bits of these flags, "" for none.
std::string PortFlagWords(int32_t flags);
