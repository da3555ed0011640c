/*
 * Splits a WAD into its header, directory entries and lumps, and checks that an edit touched the
 * THINGS list and nothing else. ExpectOnlyThingsChanged compares the two files twice: part by part
 * through their directories, then as raw bytes, after putting back in a copy the places where a
 * change is allowed. Bytes appended past the original's length are accepted by the raw comparison.
 */
#include "support/things_list.h"

#include <gtest/gtest.h>

int32_t Le32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Runs from the last byte down, so 04 01 00 00 gives 260; at() throws when fewer than four bytes
  // are left.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
  return static_cast<int32_t>(value);
}

namespace {
// The file as its directory gives it: the header, each entry, each lump's bytes.
struct WadParts {
  std::string header;
  std::vector<std::string> entries;  // 16 bytes each
  std::vector<std::string> lumps;
};
WadParts PartsOf(const std::string& bytes) {
  WadParts parts{bytes.substr(0, 12), {}, {}};
  const int32_t count = Le32At(bytes, 4);
  const int32_t directory = Le32At(bytes, 8);
  for (int32_t i = 0; i < count; ++i) {
    const std::string entry = bytes.substr(static_cast<size_t>(directory + 16 * i), 16);
    parts.entries.push_back(entry);
    // An entry starts with its lump's position and size; substr throws for a position past the end
    // but cuts short a size that runs over it.
    parts.lumps.push_back(bytes.substr(static_cast<size_t>(Le32At(entry, 0)), static_cast<size_t>(Le32At(entry, 4))));
  }
  return parts;
}

}  // namespace

std::string ThingsListOf(const std::string& file) { return PartsOf(file).lumps.at(kThingsIndex); }

void ExpectOnlyThingsChanged(const std::string& original, const std::string& now, const std::vector<ThingSpec>& things,
                             bool editedInPlace) {
  const WadParts before = PartsOf(original);
  const WadParts after = PartsOf(now);
  const std::string& list = after.lumps.at(kThingsIndex);
  const std::string expected = ThingsLump(things);
  EXPECT_TRUE(list == expected) << "the THINGS list: " << list.size() / 10 << " records, record 1 unlike the expected at "
                                << [&] {
                                     // Stops at the first difference, or at the shorter length
                                     // when one list begins the other: 25 reads as record 3, byte
                                     // 5.
                                     size_t i = 0;
                                     while (i < list.size() && i < expected.size() && list[i] == expected[i]) ++i;
                                     return std::to_string(i / 10 + 1) + " byte " + std::to_string(i % 10);
                                   }();
  EXPECT_EQ(after.header, before.header);
  ASSERT_EQ(after.entries.size(), before.entries.size());
  for (size_t i = 0; i < before.entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const size_t kept = i == kThingsIndex ? 8 : 0;  // THINGS's name stays, its position and size may not
    EXPECT_EQ(after.entries[i].substr(kept), before.entries[i].substr(kept));
    if (i != kThingsIndex) {
      EXPECT_TRUE(after.lumps[i] == before.lumps[i]);
    }
  }
  // The original's bytes outside the THINGS entry are all there, where they
  // were, and outside the list where records were changed in place.
  const size_t entryAt = static_cast<size_t>(Le32At(original, 8)) + 16 * kThingsIndex;
  ASSERT_GE(now.size(), original.size());
  std::string kept = now.substr(0, original.size());
  kept.replace(entryAt, 8, original.substr(entryAt, 8));
  const std::string& oldList = before.lumps.at(kThingsIndex);
  const auto listAt = static_cast<size_t>(Le32At(original, static_cast<int32_t>(entryAt)));
  // A list that was moved must leave its old bytes intact unless editedInPlace is set; one with
  // the same position and size may have been rewritten there, so its old bytes are put back before
  // comparing.
  if (editedInPlace || (Le32At(now, static_cast<int32_t>(entryAt)) == Le32At(original, static_cast<int32_t>(entryAt)) &&
                        after.lumps.at(kThingsIndex).size() == oldList.size())) {
    kept.replace(listAt, oldList.size(), oldList);
  }
  EXPECT_TRUE(kept == original) << "a byte of the original outside the THINGS entry changed";
}

