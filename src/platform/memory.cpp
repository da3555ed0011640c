#include "platform/memory.h"

#include <cstdlib>

#include "platform/process.h"

namespace {
int memoryFaultCountdown = 0;
}

void InjectMemoryFault(int countdown) { memoryFaultCountdown = countdown; }

void* GetMem(uint16_t sizeBytes, CodePlace where) {
  void* block = nullptr;
  if (!(memoryFaultCountdown > 0 && --memoryFaultCountdown == 0)) {
    block = std::malloc(sizeBytes == 0 ? 1 : sizeBytes);
  }
  if (block == nullptr) {
    RunError(203, where);
  }
  return block;
}

void FreeMem(void* block, uint16_t) { std::free(block); }
