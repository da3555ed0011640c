// Keyboard and delay. Both keep the window live while they run.
#pragma once

#include <cstdint>

bool KeyPressed();
char ReadKey();  // waits for a key; ESC is 27
void Delay(uint16_t milliseconds);
