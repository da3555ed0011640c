// The entries of the catalogue file and its integrity sum, shared by the
// loader and the tool that keeps the delivered file and the constants in step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "catalogue/catalogue.h"
#include "platform/textfile.h"

extern const uint16_t kIntegrityInitial;
// The value the first game's catalogue ends at, and the Doom II catalogue's.
extern const uint16_t kIntegrityExpected;
extern const uint16_t kDoomTwoIntegrityExpected;
// The expected value for a catalogue of this file name (without regard to case).
uint16_t IntegrityExpectedFor(const std::string& fileName);

// Reads one entry: two whole numbers, the rest of their line, then the name
// line. A malformed number ends the program with the run time's error report 106.
void ReadCatalogueEntry(TextFile& file, CatalogueEntry& entry);

// The running value after one more entry: low - running - high, modulo 2^16.
uint16_t NextIntegrityValue(uint16_t running, const CatalogueEntry& entry);

// Reads entries up to the end of the text, carrying running through each; every
// entry read is handed to keep with its index. Returns the number read.
int ReadCatalogueEntries(TextFile& file, uint16_t& running, const std::function<void(int, CatalogueEntry&)>& keep);
