// The sprite reader, the picture decoder and the drawing of pictures on arbitrary bytes.
#include <cstdio>
#include <cstdlib>

#include "fuzz_folder.h"
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const InputOutcome outcome = folder.Inside([&] { return RunSpritesInput(data, size); });
  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "sprites fault: %s\n", outcome.fault.c_str());
    std::abort();
  }
  return 0;
}
