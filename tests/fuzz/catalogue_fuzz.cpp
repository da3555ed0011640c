// LoadCatalogue on arbitrary editor.dat bytes.
#include <cstdio>
#include <cstdlib>

#include "fuzz_folder.h"
#include "fuzz_inputs.h"

// Aborts on a reported fault so that libFuzzer keeps the input; a ProgramEnd exit code alone
// counts as a normal end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const InputOutcome outcome = folder.Inside([&] { return RunCatalogueInput(data, size); });
  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "catalogue fault: %s\n", outcome.fault.c_str());
    std::abort();
  }
  return 0;
}
