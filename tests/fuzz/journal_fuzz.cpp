// The journal reader on arbitrary bytes.
#include <cstdio>
#include <cstdlib>

#include "fuzz_inputs.h"

// Passes the bytes to RunJournalInput as they are, with no folder to enter first, and aborts on a
// fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InputOutcome outcome = RunJournalInput(data, size);
  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "journal fault: %s\n", outcome.fault.c_str());
    std::abort();
  }
  return 0;
}
