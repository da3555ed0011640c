// The program's entry: from process start to the editing loop.
#pragma once

#include <cstdint>
#include <string>

extern int16_t levelCode;

[[noreturn]] void StartUp();
// The episode list and the two prompts; the fourth episode is offered, and
// accepted at the Zone prompt, only when the game file holds it.
int16_t AskLevel(bool offerFourthEpisode = false);
void StartGraphics();
// "Quillmap - " and the map name, then " - " and the skill view's name unless every thing is shown.
std::string WindowTitle();
void PlacePointer();
