/*
 * Keeps one pointer to the table in use, which the next CurrentSystemCalls caller sees at once;
 * the table passed in is held by address, so it must outlive its use.
 */
#include "platform/system_calls.h"

#include <unistd.h>

#include <cstdlib>

namespace {
int64_t Write(int handle, const uint8_t* bytes, size_t count, int64_t offset) {
  return pwrite(handle, bytes, count, static_cast<off_t>(offset));
}

void* Allocate(size_t sizeBytes) { return std::malloc(sizeBytes); }

const SystemCalls plainCalls{Write, Write, Allocate};
const SystemCalls* current = &plainCalls;
}  // namespace

const SystemCalls& PlainSystemCalls() { return plainCalls; }
void UseSystemCalls(const SystemCalls& calls) { current = &calls; }
const SystemCalls& CurrentSystemCalls() { return *current; }
