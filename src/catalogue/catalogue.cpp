#include "catalogue/catalogue.h"

#include <algorithm>
#include <type_traits>

#include "catalogue/catalogue_file.h"
#include "platform/binfile.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/process.h"

// The delivered data/EDITOR.DAT is made for this pair; tools/catalogue_sum
// prints the value a changed file ends at.
const uint16_t kIntegrityInitial = 0x4D51;
const uint16_t kIntegrityExpected = 0xB412;

CatalogueTable Catalogue;

namespace {
constexpr int kTableEntries = static_cast<int>(std::extent_v<decltype(CatalogueTable::entries)>);

// Guards the lookups should lastIndex ever be set beyond the table.
int LookupEnd() { return std::min<int>(Catalogue.lastIndex, kTableEntries); }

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

void LoadCatalogue() {
  ResetCatalogue();
  TextFile file;
  if (TextOpenRead(file, FindDataFile("editor.dat")) != 0) {
    ConsoleWriteLine("EDITOR.DAT NOT FOUND !!!");
    EndProgram(0);
  }
  std::string version;
  CheckIo(TextReadLine(file, version));
  if (version != "V1.2") {
    ConsoleWriteLine("WRONG EDITOR.DAT VERSION !!!");
    CheckIo(TextClose(file));
    EndProgram(0);
  }
  // Entries past the table are read and counted in the sum, but not stored.
  uint16_t running = kIntegrityInitial;
  int count = ReadCatalogueEntries(file, running, [](int index, CatalogueEntry& entry) {
    if (index < kTableEntries) Catalogue.entries[index] = std::move(entry);
  });
  Catalogue.lastIndex = static_cast<int16_t>(std::min(count, kTableEntries) - 1);
  CheckIo(TextClose(file));
  if (running != kIntegrityExpected) {
    ConsoleWriteLine("SOMEONE FAKED EDITOR.DAT !!!");
    EndProgram(0);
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
