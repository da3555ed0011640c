// Blocks of memory for the picker's screen save.
#pragma once

#include <cstdint>
#include <source_location>

// Ends the program with the run time's error report 203 when no block can be had.
void* GetMem(uint16_t sizeBytes, std::source_location where = std::source_location::current());
void FreeMem(void* block, uint16_t sizeBytes);
// Tests: the countdown-th block asked for from now on is refused (0 disarms).
void InjectMemoryFault(int countdown);
