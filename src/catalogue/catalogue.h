// The thing-type catalogues: editor.dat for the first game, editor2.dat for Doom II levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CatalogueEntry {
  int16_t typeLowValue;
  int16_t typeHighValue;
  std::string name;
};

// entries holds lastIndex + 1 entries once loaded, and one zero entry before.
struct CatalogueTable {
  std::vector<CatalogueEntry> entries = std::vector<CatalogueEntry>(1);
  int16_t lastIndex = 0;
};

inline constexpr const char* kFirstGameCatalogue = "editor.dat";
inline constexpr const char* kDoomTwoCatalogue = "editor2.dat";
// lastIndex is 16 bits: entries past this many are read and summed, not stored.
inline constexpr int kMostCatalogueEntries = 32768;

// Reads and tests the catalogue file; ends the program with its message, which
// names the file in upper case ("EDITOR.DAT NOT FOUND !!!"), on a fault.
void LoadCatalogue(CatalogueTable& catalogue, const std::string& fileName = kFirstGameCatalogue);
// Entries 0 to lastIndex - 1; 0 when none matches.
int16_t CatalogueIndexOf(const CatalogueTable& catalogue, int16_t low, int16_t high);
// Entries 1 to lastIndex - 1; "Trash" when none matches.
std::string CatalogueNameOf(const CatalogueTable& catalogue, int16_t low, int16_t high);
// The same for a thing's type, as its low and high bytes.
int16_t CatalogueIndexOfType(const CatalogueTable& catalogue, int32_t type);
std::string CatalogueNameOfType(const CatalogueTable& catalogue, int32_t type);
// The type an entry gives a thing: the low byte of each of its values.
int32_t CatalogueTypeOf(const CatalogueEntry& entry);
