// Prints the integrity value a catalogue file ends at, read exactly as the
// program reads it, so that the file and the expected constant stay in step.
//   catalogue_sum FILE [INITIAL]    INITIAL: decimal, $hex or 0xhex; ours by default
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/catalogue_file.h"
#include "platform/process.h"
#include "platform/textfile.h"

namespace {
bool ParseInitial(const std::string& text, uint16_t& value) {
  std::string digits = text;
  int base = 10;
  if (digits.starts_with("$")) {
    digits.erase(0, 1);
    base = 16;
  } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.erase(0, 2);
    base = 16;
  }
  if (digits.empty()) return false;
  char* end = nullptr;
  long parsed = std::strtol(digits.c_str(), &end, base);
  if (*end != '\0' || parsed < -32768 || parsed > 65535) return false;
  value = static_cast<uint16_t>(parsed);
  return true;
}

int Run(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: catalogue_sum FILE [INITIAL]\n");
    return 2;
  }
  uint16_t initial = kIntegrityInitial;
  if (argc == 3 && !ParseInitial(argv[2], initial)) {
    std::fprintf(stderr, "catalogue_sum: not a 16-bit value: %s\n", argv[2]);
    return 2;
  }
  TextFile file;
  if (int result = TextOpenRead(file, argv[1]); result != 0) {
    std::fprintf(stderr, "catalogue_sum: cannot open %s (code %d)\n", argv[1], result);
    return 1;
  }
  std::string version;
  CheckIo(TextReadLine(file, version));
  if (version != "V1.2") {
    std::fprintf(stderr, "catalogue_sum: first line is not V1.2\n");
    return 1;
  }
  uint16_t running = initial;
  int count = ReadCatalogueEntries(file, running, [](int, CatalogueEntry&) {});
  std::printf("entries %d, initial %u ($%04X), running value %u ($%04X)\n", count, initial, initial, running,
              running);
  if (initial == kIntegrityInitial) {
    std::printf("%s the expected value %u ($%04X)\n", running == kIntegrityExpected ? "matches" : "differs from",
                kIntegrityExpected, kIntegrityExpected);
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}
