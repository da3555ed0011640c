// Narrowing the type list: the names that hold what was typed, of one kind.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"

// Whether name holds query, letters compared without case; every name holds the empty query.
bool NameHolds(std::string_view name, std::string_view query);

// The entries (1 to lastIndex, in order) whose names hold query and, with kind
// 0 or more, whose type kindOf gives that kind. An empty name is never listed.
std::vector<int16_t> NarrowedEntries(const CatalogueTable& catalogue, std::string_view query, int kind,
                                     const std::function<int(int32_t type)>& kindOf);
