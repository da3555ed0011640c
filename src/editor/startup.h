// The program's entry: from process start to the editing loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_run.h"

// With a run of its own; a test hands in the run it looks at afterwards.
[[noreturn]] void StartUp();
[[noreturn]] void StartUp(EditorRun& run);
// The episode list and the two prompts; the fourth episode is offered, and
// accepted at the Zone prompt, only when the game file holds it.
int16_t AskLevel(bool offerFourthEpisode = false);
// The episode and level prompt for the levels the file holds: AskLevel's
// dialogue for a file of every level; else only the zones held are listed,
// and a level the zone lacks is asked again, with a line naming those it has.
int16_t AskHeldLevel(const std::vector<std::string>& levelMarkers);
// MAP01 to MAP32 among the level markers, in order, once each, when the file is
// of the Doom II kind: maps and no ExMy marker. Empty for any other file.
std::vector<int> DoomTwoMaps(const std::vector<std::string>& levelMarkers);
// "01-32", "07 12": runs of consecutive maps as ranges.
std::string MapListText(const std::vector<int>& maps);
// The map line and the map prompt; an answer outside 1 to 32 or of a map not
// held is refused in silence, as at the other prompts. Returns MapLevelCode.
int16_t AskMap(const std::vector<int>& maps);
// The level's lumps located in the open game file and the view chosen for
// it (the level table's row when it frames the level, else a fit); returns its map name.
std::string OpenLevel(LevelFile& level, MapView& view, int16_t levelCode);
void StartGraphics(EditorRun& run);
// "Quillmap - " and the map name, then " - " and the skill view's name unless every thing is shown.
std::string WindowTitle(const EditorRun& run);
void PlacePointer(LevelFile& level, const LevelView& view, PointerState& pointer);
