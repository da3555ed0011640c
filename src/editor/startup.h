// The program's entry: from process start to the editing loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern int16_t levelCode;
// No level chosen, as at the process's start: levelCode 0 and no map name.
void ResetLevelChoice();

[[noreturn]] void StartUp();
// The episode list and the two prompts; the fourth episode is offered, and
// accepted at the Zone prompt, only when the game file holds it.
int16_t AskLevel(bool offerFourthEpisode = false);
// MAP01 to MAP32 among the level markers, in order, once each, when the file is
// of the Doom II kind: maps and no ExMy marker. Empty for any other file.
std::vector<int> DoomTwoMaps(const std::vector<std::string>& levelMarkers);
// "01-32", "07 12": runs of consecutive maps as ranges.
std::string MapListText(const std::vector<int>& maps);
// The map line and the map prompt; an answer outside 1 to 32 or of a map not
// held is refused in silence, as at the other prompts. Returns MapLevelCode.
int16_t AskMap(const std::vector<int>& maps);
// The level's lumps located in the open game file and currentView chosen for
// it (the level table's row when it frames the level, else a fit); returns its map name.
std::string OpenLevel(int16_t levelCode);
void StartGraphics();
// "Quillmap - " and the map name, then " - " and the skill view's name unless every thing is shown.
std::string WindowTitle();
void PlacePointer();
