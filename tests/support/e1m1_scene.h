// The E1M1 scene that the whole-program tests share: a small level drawn in
// the level table's E1M1 view, a catalogue naming its things, and a fixture
// that writes both into a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"

// In the E1M1 view, map (1000 + 8i, -3000) is drawn at (250 + i, 178), and a
// screen point (x, y) unprojects to (8x - 1004, -1576 - 8y).
int16_t MapX(int column);
constexpr int kRow = 178;
int16_t UnprojectedX(int x);
int16_t UnprojectedY(int y);

// Entry 0 "Trash", 1 "Imp", 2 "Former human", 3 "Barrel"; the seal follows as entry 4.
extern const std::vector<CatalogueEntry> kSceneEntries;
// Records 1 to 4 at columns 0 to 3 (record 1 is the pointer's first place);
// thing 1 an imp at column 10, thing 2 a former human at 20, thing 3 of a
// type no entry holds at 30.
extern const std::vector<ThingSpec> kSceneThings;
extern const std::vector<LinedefSpec> kSceneLinedefs;
extern const std::vector<VertexSpec> kSceneVertices;

class E1M1SceneTest : public ::testing::Test {
 protected:
  void SetUp() override;  // doom.wad holds the scene's E1M1, editor.dat its catalogue
  void TearDown() override;

  // The ten bytes of thing n as the file now holds them, and as it held them.
  std::string Record(int n) const;
  std::string OriginalRecord(int n) const;
  // The original file with these things' records replaced.
  std::string OriginalWith(std::initializer_list<std::pair<int, std::string>> records) const;
  // The file differs from the original only inside the records of these things.
  void ExpectOnlyRecordsChanged(std::initializer_list<int> things) const;
  // The four pixels of the cross centred on (x, y) all hold the colour.
  static bool CrossAt(int x, int y, uint8_t color);

  TempFolder folder;
  std::string original;
  int32_t thingsStart = 0;
};
