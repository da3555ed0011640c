// The THINGS list of a scene's file, read apart from the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/wad_builder.h"

constexpr size_t kThingsIndex = 1;  // of the scene's entries: E1M1, THINGS, ...
int32_t Le32At(const std::string& bytes, size_t at);
// The bytes of the THINGS lump that the file's directory names (entry 1, after E1M1).
std::string ThingsListOf(const std::string& file);
// THINGS holds exactly these records, and nothing else of the file changed
// but its entry's position and size and bytes no entry points to; with
// editedInPlace, the bytes of the original list too, which records edited
// in place before the list moved may have changed.
void ExpectOnlyThingsChanged(const std::string& original, const std::string& now, const std::vector<ThingSpec>& things,
                             bool editedInPlace = false);
