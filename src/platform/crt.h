// Keyboard and delay. Both keep the window live while they run.
#pragma once

#include <cstdint>

constexpr char kEscapeKey = 27;

bool KeyPressed();
char ReadKey();  // waits for a key
void Delay(uint16_t milliseconds);
