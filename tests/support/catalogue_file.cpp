/*
 * Builds catalogue text whose integrity sum comes out at a chosen value. SealEntry solves for the
 * one number that closes the sum, and the other functions write entries as text with that seal at
 * the end.
 */
#include "support/catalogue_file.h"

#include "catalogue/catalogue_file.h"

CatalogueEntry SealEntry(const std::vector<CatalogueEntry>& before, const std::vector<CatalogueEntry>& after,
                         uint16_t expected) {
  uint16_t running = kIntegrityInitial;
  for (const CatalogueEntry& entry : before) running = NextIntegrityValue(running, entry);
  // Each entry negates the running value before adding its own part, so the
  // value wanted after the seal follows from the entries after it run from 0.
  uint16_t rest = 0;
  for (const CatalogueEntry& entry : after) rest = NextIntegrityValue(rest, entry);
  uint16_t afterSeal = static_cast<uint16_t>(expected - rest);
  // Each entry after the seal flips the sign once more, so an odd number of them leaves it
  // negated.
  if (after.size() % 2 == 1) afterSeal = static_cast<uint16_t>(-afterSeal);
  // The seal turns the running value r into low - r, so low is the wanted value plus r: 500 wanted
  // after 100 needs 600. Sums wrap at 65536.
  return {static_cast<int16_t>(static_cast<uint16_t>(afterSeal + running)), 0, ""};
}

std::string CatalogueText(const std::vector<CatalogueEntry>& entries) {
  std::string text = "V1.2\r\n";
  for (const CatalogueEntry& entry : entries) {
    text += std::to_string(entry.typeLowValue) + " " + std::to_string(entry.typeHighValue) + "\r\n";
    text += entry.name + "\r\n";
  }
  return text;
}

std::string SealedCatalogue(const std::vector<CatalogueEntry>& entries, uint16_t expected) {
  std::vector<CatalogueEntry> sealed = entries;
  sealed.push_back(SealEntry(entries, {}, expected));
  return CatalogueText(sealed);
}

std::string SealedCatalogueText(const std::string& body, const std::vector<CatalogueEntry>& bodyEntries) {
  const CatalogueEntry seal = SealEntry(bodyEntries);
  return "V1.2\r\n" + body + std::to_string(seal.typeLowValue) + " 0\r\n\r\n";
}
