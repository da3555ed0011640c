// The check on arbitrary bytes as a game file: the directory, every level's lumps, the rules and the counts.
#include <cstdio>
#include <cstdlib>

#include "fuzz_folder.h"
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const InputOutcome outcome = folder.Inside([&] { return RunCheckInput(data, size); });
  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "check fault: %s\n", outcome.fault.c_str());
    std::abort();
  }
  return 0;
}
