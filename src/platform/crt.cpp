#include "platform/crt.h"

bool KeyPressed() { return false; }
char ReadKey() { return 27; }
void Delay(uint16_t) {}
