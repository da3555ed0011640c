/*
 * Picks the catalogue entries to list by testing each name against the typed text and then, if a
 * kind is asked for, the entry's type through the caller's kindOf.
 */
#include "catalogue/type_filter.h"

#include <algorithm>

namespace {
char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool NameHolds(std::string_view name, std::string_view query) {
  const auto found = std::search(name.begin(), name.end(), query.begin(), query.end(),
                                 [](char a, char b) { return Folded(a) == Folded(b); });
  // An empty name makes search return its end even for an empty query, so that case is tested
  // separately.
  return found != name.end() || query.empty();
}

std::vector<int16_t> NarrowedEntries(const CatalogueTable& catalogue, std::string_view query, int kind,
                                     const std::function<int(int32_t type)>& kindOf) {
  std::vector<int16_t> listed;
  const int last = std::min<int>(catalogue.lastIndex, static_cast<int>(catalogue.entries.size()) - 1);
  for (int index = 1; index <= last; ++index) {
    const CatalogueEntry& entry = catalogue.entries[static_cast<size_t>(index)];
    if (entry.name.empty() || !NameHolds(entry.name, query)) continue;
    // Without a kindOf, asking for a kind lists nothing.
    if (kind >= 0 && (!kindOf || kindOf(CatalogueTypeOf(entry)) != kind)) continue;
    listed.push_back(static_cast<int16_t>(index));
  }
  return listed;
}
