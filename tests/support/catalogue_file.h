// Catalogue files for tests that pass the integrity check.
#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue.h"

// "V1.2", the entries, and one last entry (type low value chosen, high 0, empty
// name) that brings the integrity sum to the expected value. CR LF line ends.
std::string SealedCatalogue(const std::vector<CatalogueEntry>& entries);
