// Blocks of memory for the picker's screen save.
#pragma once

#include <cstdint>

#include "platform/process.h"

// Ends the program with the run time's error report 203 when no block can be had.
void* GetMem(uint16_t sizeBytes, CodePlace where = CodePlace::Here());
void FreeMem(void* block, uint16_t sizeBytes);
