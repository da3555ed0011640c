// The system calls behind the file and memory layers, as a table that tests
// replace to make them fail. The plain table is in use until UseSystemCalls.
#pragma once

#include <cstddef>
#include <cstdint>

struct SystemCalls {
  // Writes count bytes at offset: the number moved, or -1 with errno set.
  int64_t (*write)(int handle, const uint8_t* bytes, size_t count, int64_t offset);
  // As write, for the program's own state files (the journal), apart from the game file's.
  int64_t (*stateWrite)(int handle, const uint8_t* bytes, size_t count, int64_t offset);
  // A block of sizeBytes (at least 1), or nullptr when none can be had.
  void* (*allocate)(size_t sizeBytes);
};

const SystemCalls& PlainSystemCalls();
void UseSystemCalls(const SystemCalls& calls);
const SystemCalls& CurrentSystemCalls();
