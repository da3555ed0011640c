/*
 * Sets up a one-level WAD and its catalogue in a temporary folder and compares the WAD with the
 * bytes first written. SetUp keeps those bytes and the start of the thing records; the record
 * helpers compute their offsets from that start, so they work only after it.
 */
#include "support/e1m1_scene.h"

#include "platform/graph.h"
#include "support/catalogue_file.h"
#include "support/system_reset.h"

int16_t MapX(int column) { return static_cast<int16_t>(1000 + 8 * column); }
// Not the exact inverse of MapX: column 10 is map 1080 and drawn at x = 260, but 260 unprojects to
// 1076. A thing dropped where it was drawn therefore changes its x.
int16_t UnprojectedX(int x) { return static_cast<int16_t>(8 * x - 1004); }
int16_t UnprojectedY(int y) { return static_cast<int16_t>(-1576 - 8 * y); }

const std::vector<CatalogueEntry> kSceneEntries = {
    {0, 0, "Trash"}, {185, 11, "Imp"}, {188, 11, "Former human"}, {243, 7, "Barrel"},
};

const std::vector<ThingSpec> kSceneThings = {
    {MapX(0), -3000, 0, 1, 7},
    {MapX(1), -3000, 0, 2, 7},
    {MapX(2), -3000, 0, 3, 7},
    {MapX(3), -3000, 0, 4, 7},
    {MapX(10), -3000, 90, 3001, 0x0C04},
    {MapX(20), -3000, 180, 3004, 0x0102},
    {MapX(30), -3000, 270, 9999, 0x0010},
};
const std::vector<LinedefSpec> kSceneLinedefs = {{0, 1, 4}, {1, 2, 1}};
const std::vector<VertexSpec> kSceneVertices = {{-500, -3500}, {1500, -3500}, {1500, -2500}};

void E1M1SceneTest::SetUp() {
  WadBuilder wad;
  AddLevel(wad, "E1M1", kSceneThings, kSceneLinedefs, kSceneVertices);
  original = wad.WriteTo(folder);
  // Lump 0 is the level's marker, so the things are lump 1.
  thingsStart = wad.LumpStart(1);
  folder.Write("editor.dat", SealedCatalogue(kSceneEntries));
}

void E1M1SceneTest::TearDown() { ResetSystem(); }

std::string E1M1SceneTest::Record(int n) const {
  return folder.Read("doom.wad").substr(static_cast<size_t>(ThingRecordOffset(thingsStart, n)), 10);
}

std::string E1M1SceneTest::OriginalRecord(int n) const {
  return original.substr(static_cast<size_t>(ThingRecordOffset(thingsStart, n)), 10);
}

std::string E1M1SceneTest::OriginalWith(std::initializer_list<std::pair<int, std::string>> records) const {
  std::string bytes = original;
  for (const auto& [n, record] : records) {
    // The replacement must be ten bytes long too, or all later bytes would shift.
    bytes.replace(static_cast<size_t>(ThingRecordOffset(thingsStart, n)), 10, record);
  }
  return bytes;
}

void E1M1SceneTest::ExpectOnlyRecordsChanged(std::initializer_list<int> things) const {
  std::string now = folder.Read("doom.wad");
  ASSERT_EQ(now.size(), original.size());
  // Puts the original records back into a copy of the current file; whatever still differs lies
  // outside them. The size check above returns first if the file grew or shrank.
  for (int n : things) now.replace(static_cast<size_t>(ThingRecordOffset(thingsStart, n)), 10, OriginalRecord(n));
  EXPECT_TRUE(now == original) << "bytes outside the edited records changed";
}

bool E1M1SceneTest::CrossAt(int x, int y, uint8_t color) {
  // Looks at the four neighbours and not at the centre, so the point must lie at least one pixel
  // inside the frame.
  return Frame[y][x - 1] == color && Frame[y][x + 1] == color && Frame[y + 1][x] == color && Frame[y - 1][x] == color;
}
