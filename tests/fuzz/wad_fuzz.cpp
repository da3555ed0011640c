// The game file on arbitrary bytes: open, locate a level's lumps, draw, count
// and one hit test, with the program's own directory walk.
#include <cstdio>
#include <cstdlib>

#include "fuzz_folder.h"
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const InputOutcome outcome = folder.Inside([&] { return RunWadInput(data, size); });
  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "wad fault: %s\n", outcome.fault.c_str());
    std::abort();
  }
  return 0;
}
