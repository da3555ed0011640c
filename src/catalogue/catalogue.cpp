/*
 * Loads a thing-type catalogue from a text file into a table and answers lookups between an
 * entry's index, its name and the type number it gives. LoadCatalogue checks the version line, has
 * ReadCatalogueEntries carry a 16-bit sum through the entries, and compares the end value with the
 * one expected for the file's name; a mismatch ends the program. The lookups scan the table from
 * the front, so the first of several equal entries wins.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <cctype>

#include "catalogue/catalogue_file.h"
#include "platform/binfile.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/process.h"

// The delivered data/EDITOR.DAT is made for the first pair, data/EDITOR2.DAT for
// the initial value and the second expected value, so that neither passes for
// the other; tools/catalogue_sum prints the value a changed file ends at and reseals it.
const uint16_t kIntegrityInitial = 0x4D51;
const uint16_t kIntegrityExpected = 0xB412;
const uint16_t kDoomTwoIntegrityExpected = 0x2E0B;


namespace {
// Guards the lookups should lastIndex ever be set beyond the table.
int LookupEnd(const CatalogueTable& catalogue) {
  // The end is exclusive, so the entry at lastIndex is not compared: with 3 entries stored
  // lastIndex is 2, and the search stops after entry 1.
  return std::min<int>(catalogue.lastIndex, static_cast<int>(catalogue.entries.size()));
}

std::string MessageName(const std::string& fileName) {
  std::string upper = fileName;
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool IsDoomTwoCatalogue(const std::string& fileName) { return MessageName(fileName) == MessageName(kDoomTwoCatalogue); }

bool Matches(const CatalogueEntry& entry, int16_t low, int16_t high) {
  return entry.typeLowValue == low && entry.typeHighValue == high;
}
}  // namespace

uint16_t IntegrityExpectedFor(const std::string& fileName) {
  return IsDoomTwoCatalogue(fileName) ? kDoomTwoIntegrityExpected : kIntegrityExpected;
}

void ReadCatalogueEntry(TextFile& file, CatalogueEntry& entry) {
  CheckIo(TextReadInteger(file, entry.typeLowValue));
  CheckIo(TextReadInteger(file, entry.typeHighValue));
  CheckIo(TextSkipLine(file));
  CheckIo(TextReadLine(file, entry.name));
}

uint16_t NextIntegrityValue(uint16_t running, const CatalogueEntry& entry) {
  // The arithmetic is done in int and the cast wraps it: from 0x4D51, an entry with low 1 and high
  // 0 gives 0xB2B0. Each step negates the running value, so the order of entries counts; names do
  // not.
  return static_cast<uint16_t>(static_cast<uint16_t>(entry.typeLowValue) - running -
                               static_cast<uint16_t>(entry.typeHighValue));
}

int ReadCatalogueEntries(TextFile& file, uint16_t& running, const std::function<void(int, CatalogueEntry&)>& keep) {
  int count = 0;
  // The end is tested only after an entry, so at least one is always read and the count is never
  // 0.
  do {
    CatalogueEntry entry{};
    ReadCatalogueEntry(file, entry);
    running = NextIntegrityValue(running, entry);
    keep(count, entry);
    ++count;
  } while (!TextAtEnd(file));
  return count;
}

void LoadCatalogue(CatalogueTable& catalogue, const std::string& fileName) {
  catalogue = CatalogueTable{};
  const std::string shownName = MessageName(fileName);
  TextFile file;
  if (TextOpenRead(file, FindDataFile(fileName)) != 0) {
    ConsoleWriteLine(shownName + " NOT FOUND !!!");
    EndProgram(kExitFailed);
  }
  std::string version;
  CheckIo(TextReadLine(file, version));
  if (version != "V1.2") {
    ConsoleWriteLine("WRONG " + shownName + " VERSION !!!");
    CheckIo(TextClose(file));
    EndProgram(kExitFailed);
  }
  // Entries past the table are read and counted in the sum, but not stored.
  uint16_t running = kIntegrityInitial;
  std::vector<CatalogueEntry> entries;
  ReadCatalogueEntries(file, running, [&entries](int index, CatalogueEntry& entry) {
    if (index < kMostCatalogueEntries) entries.push_back(std::move(entry));
  });
  // Taken before the move below empties the vector. At most 32768 entries are stored, so the
  // result is at most 32767 and fits.
  catalogue.lastIndex = static_cast<int16_t>(entries.size() - 1);
  catalogue.entries = std::move(entries);
  CheckIo(TextClose(file));
  if (running == IntegrityExpectedFor(fileName)) return;
  const bool doomTwo = IsDoomTwoCatalogue(fileName);
  // A sum that fits the other catalogue means the two files were swapped, which gets its own
  // message.
  if (running == (doomTwo ? kIntegrityExpected : kDoomTwoIntegrityExpected)) {
    ConsoleWriteLine(shownName + (doomTwo ? " IS THE FIRST GAME'S CATALOGUE (EDITOR.DAT) !!!"
                                          : " IS THE DOOM II CATALOGUE (EDITOR2.DAT) !!!"));
  } else {
    ConsoleWriteLine("SOMEONE FAKED " + shownName + " !!!");
  }
  EndProgram(kExitFailed);
}

int16_t CatalogueIndexOf(const CatalogueTable& catalogue, int16_t low, int16_t high) {
  for (int i = 0; i < LookupEnd(catalogue); ++i) {
    if (Matches(catalogue.entries[i], low, high)) return static_cast<int16_t>(i);
  }
  return 0;
}

std::string CatalogueNameOf(const CatalogueTable& catalogue, int16_t low, int16_t high) {
  for (int i = 1; i < LookupEnd(catalogue); ++i) {
    if (Matches(catalogue.entries[i], low, high)) return catalogue.entries[i].name;
  }
  return "Trash";
}

int16_t CatalogueIndexOfType(const CatalogueTable& catalogue, int32_t type) {
  // Type 3001 is 0x0BB9, so it is looked up as low 185 and high 11. Bits above the lowest 16 are
  // dropped.
  return CatalogueIndexOf(catalogue, static_cast<int16_t>(type & 0xFF), static_cast<int16_t>(type >> 8 & 0xFF));
}

std::string CatalogueNameOfType(const CatalogueTable& catalogue, int32_t type) {
  return CatalogueNameOf(catalogue, static_cast<int16_t>(type & 0xFF), static_cast<int16_t>(type >> 8 & 0xFF));
}

int32_t CatalogueTypeOf(const CatalogueEntry& entry) {
  return (entry.typeLowValue & 0xFF) | (entry.typeHighValue & 0xFF) << 8;
}
