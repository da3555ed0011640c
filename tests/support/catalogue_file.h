// Catalogue files for tests that pass the integrity check.
#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_file.h"

// The entry (type low value chosen, high value 0, empty name) that, standing
// between the entries before and after it, brings the integrity sum to the
// expected value (the first game's unless said).
CatalogueEntry SealEntry(const std::vector<CatalogueEntry>& before, const std::vector<CatalogueEntry>& after = {},
                         uint16_t expected = kIntegrityExpected);
// "V1.2" and each entry as a numbers line and a name line, CR LF line ends; no seal.
std::string CatalogueText(const std::vector<CatalogueEntry>& entries);
// The entries and, as the last entry, their seal.
std::string SealedCatalogue(const std::vector<CatalogueEntry>& entries, uint16_t expected = kIntegrityExpected);
// "V1.2", the raw body, then the seal of the entries the body reads as.
std::string SealedCatalogueText(const std::string& body, const std::vector<CatalogueEntry>& bodyEntries);
