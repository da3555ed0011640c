#include "platform/intr.h"

void Intr(uint8_t, Registers&) {}
uint16_t Seg(const void*) { return 0; }
uint16_t Ofs(const void*) { return 0; }
const void* FarAddress(uint16_t, uint16_t) { return nullptr; }
