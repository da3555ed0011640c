#include "support/catalogue_file.h"

#include "catalogue/catalogue_file.h"

std::string SealedCatalogue(const std::vector<CatalogueEntry>& entries) {
  std::string text = "V1.2\r\n";
  uint16_t running = kIntegrityInitial;
  for (const CatalogueEntry& entry : entries) {
    running = NextIntegrityValue(running, entry);
    text += std::to_string(entry.typeLowValue) + " " + std::to_string(entry.typeHighValue) + "\r\n" + entry.name + "\r\n";
  }
  int16_t seal = static_cast<int16_t>(static_cast<uint16_t>(kIntegrityExpected + running));
  return text + std::to_string(seal) + " 0\r\n\r\n";
}
