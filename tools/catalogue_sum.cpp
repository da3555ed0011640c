// Prints the integrity value a catalogue file ends at, read exactly as the
// program reads it, so that the file and the expected constant stay in step.
//   catalogue_sum FILE [INITIAL]    INITIAL: decimal, $hex or 0xhex; ours by default
//   catalogue_sum --seal FILE       rewrites entry 0's numbers line so the file
//                                   ends at the expected value
// The expected value is the Doom II catalogue's for a file named EDITOR2.DAT (in
// any case), else the first game's.
// Entry 0 carries the seal: it is never named, listed or written into a thing.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

uint16_t ExpectedFor(const std::string& path) { return IntegrityExpectedFor(path.substr(path.rfind('/') + 1)); }

// The value the whole file ends at with entry 0's values replaced.
uint16_t RunningWith(const std::vector<CatalogueEntry>& entries, int16_t low, int16_t high) {
  uint16_t running = kIntegrityInitial;
  for (size_t i = 0; i < entries.size(); ++i) {
    CatalogueEntry entry = entries[i];
    if (i == 0) entry = {low, high, ""};
    running = NextIntegrityValue(running, entry);
  }
  return running;
}

// Opens the file and reads its version line; false, with the reason said, when either fails.
bool OpenAtFirstEntry(TextFile& file, const char* path) {
  if (int result = TextOpenRead(file, path); result != 0) {
    std::fprintf(stderr, "catalogue_sum: cannot open %s (code %d)\n", path, result);
    return false;
  }
  std::string version;
  CheckIo(TextReadLine(file, version));
  if (version != "V1.2") {
    std::fprintf(stderr, "catalogue_sum: first line is not V1.2\n");
    return false;
  }
  return true;
}

int Seal(const char* path) {
  TextFile file;
  if (!OpenAtFirstEntry(file, path)) return 1;
  std::vector<CatalogueEntry> entries;
  uint16_t running = kIntegrityInitial;
  ReadCatalogueEntries(file, running, [&entries](int, CatalogueEntry& entry) { entries.push_back(entry); });
  CheckIo(TextClose(file));
  // Each entry negates the running value, so the end moves by +1 or -1 with entry 0's low value
  // minus its high value. Neither may lie in 0 to 255 together, or entry 0 would match a thing.
  const uint16_t atZero = RunningWith(entries, 0, 0);
  const auto step = static_cast<uint16_t>(RunningWith(entries, 1, 0) - atZero);
  const uint16_t expected = ExpectedFor(path);
  const auto difference = static_cast<int16_t>(static_cast<uint16_t>((expected - atZero) * step));
  const bool byteRange = difference >= 0 && difference <= 255;
  const auto low = static_cast<int16_t>(byteRange ? difference + 256 : difference);
  const int16_t high = byteRange ? 256 : 0;
  if (RunningWith(entries, low, high) != expected) {
    std::fprintf(stderr, "catalogue_sum: no seal found\n");
    return 1;
  }

  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  // The delivered layout: the version line, then entry 0's two numbers on one line.
  const size_t from = text.find("\r\n");
  const size_t to = from == std::string::npos ? from : text.find("\r\n", from + 2);
  if (to == std::string::npos) {
    std::fprintf(stderr, "catalogue_sum: entry 0's numbers line not found\n");
    return 1;
  }
  text.replace(from + 2, to - from - 2, std::to_string(low) + " " + std::to_string(high));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "catalogue_sum: cannot write %s\n", path);
    return 1;
  }
  std::printf("entries %zu, entry 0 now %d %d\n", entries.size(), low, high);
  return 0;
}

int Run(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--seal") return Seal(argv[2]);
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: catalogue_sum FILE [INITIAL] | catalogue_sum --seal FILE\n");
    return 2;
  }
  uint16_t initial = kIntegrityInitial;
  if (argc == 3 && !ParseInitial(argv[2], initial)) {
    std::fprintf(stderr, "catalogue_sum: not a 16-bit value: %s\n", argv[2]);
    return 2;
  }
  TextFile file;
  if (!OpenAtFirstEntry(file, argv[1])) return 1;
  uint16_t running = initial;
  int count = ReadCatalogueEntries(file, running, [](int, CatalogueEntry&) {});
  std::printf("entries %d, initial %u ($%04X), running value %u ($%04X)\n", count, initial, initial, running,
              running);
  if (initial == kIntegrityInitial) {
    const uint16_t expected = ExpectedFor(argv[1]);
    std::printf("%s the expected value %u ($%04X)\n", running == expected ? "matches" : "differs from", expected,
                expected);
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
