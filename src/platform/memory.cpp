/*
 * Takes blocks through the current system calls, ends in RunError at the caller's place when none
 * can be had, and gives blocks back with free.
 */
#include "platform/memory.h"

#include <cstdlib>

#include "platform/process.h"
#include "platform/system_calls.h"

void* GetMem(uint16_t sizeBytes, CodePlace where) {
  // A request for 0 bytes asks for 1, because a null answer counts as heap overflow.
  void* block = CurrentSystemCalls().allocate(sizeBytes == 0 ? 1 : sizeBytes);
  if (block == nullptr) {
    RunError(RunErrorCode::HeapOverflow, where);
  }
  return block;
}

void FreeMem(void* block, uint16_t) { std::free(block); }
