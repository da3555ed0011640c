// The program's entry: from process start to the editing loop.
#pragma once

#include <cstdint>

extern int16_t levelCode;

[[noreturn]] void StartUp();
int16_t AskLevel();
void StartGraphics();
void PlacePointer();
