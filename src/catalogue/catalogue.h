// The thing-type catalogue read from editor.dat.
#pragma once

#include <cstdint>
#include <string>

struct CatalogueEntry {
  int16_t typeLowValue;
  int16_t typeHighValue;
  std::string name;
};

struct CatalogueTable {
  CatalogueEntry entries[101];
  int16_t lastIndex;
};
extern CatalogueTable Catalogue;

// Reads and tests editor.dat; ends the program with its message on a fault.
void LoadCatalogue();
// Entries 0 to lastIndex - 1; 0 when none matches.
int16_t CatalogueIndexOf(int16_t low, int16_t high);
// Entries 1 to lastIndex - 1; "Trash" when none matches.
std::string CatalogueNameOf(int16_t low, int16_t high);
void ResetCatalogue();
