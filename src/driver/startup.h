// The program's entry: from process start to the editing loop.
#pragma once

#include <cstdint>

extern int16_t levelCode;

[[noreturn]] void StartUp();
// The episode list and the two prompts; the fourth episode is offered, and
// accepted at the Zone prompt, only when the game file holds it.
int16_t AskLevel(bool offerFourthEpisode = false);
void StartGraphics();
void PlacePointer();
