#include "catalogue/catalogue.h"

#include <algorithm>
#include <cctype>

#include "catalogue/catalogue_file.h"
#include "platform/binfile.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/process.h"

// The delivered data/EDITOR.DAT and data/EDITOR2.DAT are made for this pair;
// tools/catalogue_sum prints the value a changed file ends at and reseals it.
const uint16_t kIntegrityInitial = 0x4D51;
const uint16_t kIntegrityExpected = 0xB412;

CatalogueTable Catalogue;

namespace {
// Guards the lookups should lastIndex ever be set beyond the table.
int LookupEnd() { return std::min<int>(Catalogue.lastIndex, static_cast<int>(Catalogue.entries.size())); }

std::string MessageName(const std::string& fileName) {
  std::string upper = fileName;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool Matches(const CatalogueEntry& entry, int16_t low, int16_t high) {
  return entry.typeLowValue == low && entry.typeHighValue == high;
}
}  // namespace

void ReadCatalogueEntry(TextFile& file, CatalogueEntry& entry) {
  CheckIo(TextReadInteger(file, entry.typeLowValue));
  CheckIo(TextReadInteger(file, entry.typeHighValue));
  CheckIo(TextSkipLine(file));
  CheckIo(TextReadLine(file, entry.name));
}

uint16_t NextIntegrityValue(uint16_t running, const CatalogueEntry& entry) {
  return static_cast<uint16_t>(static_cast<uint16_t>(entry.typeLowValue) - running -
                               static_cast<uint16_t>(entry.typeHighValue));
}

int ReadCatalogueEntries(TextFile& file, uint16_t& running, const std::function<void(int, CatalogueEntry&)>& keep) {
  int count = 0;
  do {
    CatalogueEntry entry{};
    ReadCatalogueEntry(file, entry);
    running = NextIntegrityValue(running, entry);
    keep(count, entry);
    ++count;
  } while (!TextAtEnd(file));
  return count;
}

void LoadCatalogue(const std::string& fileName) {
  ResetCatalogue();
  const std::string shownName = MessageName(fileName);
  TextFile file;
  if (TextOpenRead(file, FindDataFile(fileName)) != 0) {
    ConsoleWriteLine(shownName + " NOT FOUND !!!");
    EndProgram(kExitDone);
  }
  std::string version;
  CheckIo(TextReadLine(file, version));
  if (version != "V1.2") {
    ConsoleWriteLine("WRONG " + shownName + " VERSION !!!");
    CheckIo(TextClose(file));
    EndProgram(kExitDone);
  }
  // Entries past the table are read and counted in the sum, but not stored.
  uint16_t running = kIntegrityInitial;
  std::vector<CatalogueEntry> entries;
  ReadCatalogueEntries(file, running, [&entries](int index, CatalogueEntry& entry) {
    if (index < kMostCatalogueEntries) entries.push_back(std::move(entry));
  });
  Catalogue.lastIndex = static_cast<int16_t>(entries.size() - 1);
  Catalogue.entries = std::move(entries);
  CheckIo(TextClose(file));
  if (running != kIntegrityExpected) {
    ConsoleWriteLine("SOMEONE FAKED " + shownName + " !!!");
    EndProgram(kExitDone);
  }
}

int16_t CatalogueIndexOf(int16_t low, int16_t high) {
  for (int i = 0; i < LookupEnd(); ++i) {
    if (Matches(Catalogue.entries[i], low, high)) return static_cast<int16_t>(i);
  }
  return 0;
}

std::string CatalogueNameOf(int16_t low, int16_t high) {
  for (int i = 1; i < LookupEnd(); ++i) {
    if (Matches(Catalogue.entries[i], low, high)) return Catalogue.entries[i].name;
  }
  return "Trash";
}

void ResetCatalogue() { Catalogue = CatalogueTable{}; }
