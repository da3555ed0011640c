// Debian's freedoom2.wad, a game file of 32 maps and no episode level, read from a copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/startup.h"
#include "mapview/draw.h"
#include "mapview/fit_view.h"
#include "mapview/view.h"
#include "platform/graph.h"
#include "support/file_bytes.h"
#include "support/reach.h"
#include "support/system_reset.h"
#include "support/temp_folder.h"
#include "format/byte_order.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
class Freedoom2Test : public ::testing::Test {
 protected:
  // Runs once for the suite, so the large file is read and copied a single time. If it is missing,
  // both pointers stay null and SetUp turns that into a skip.
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(QUILLMAP_FREEDOOM2_WAD)) return;
    file = new std::string(ReadFileBytes(QUILLMAP_FREEDOOM2_WAD));
    folder = new TempFolder;
    folder->Write("doom.wad", *file);
    folder->Write("editor2.dat", ReadFileBytes(std::string(QUILLMAP_DATA_DIR) + "/EDITOR2.DAT"));
  }
  static void TearDownTestSuite() {
    delete folder;
    delete file;
    folder = nullptr;
    file = nullptr;
  }
  void SetUp() override {
    if (file == nullptr) GTEST_SKIP() << QUILLMAP_FREEDOOM2_WAD << " is not installed (Debian package freedoom)";
    ResetSystem();
    // The program opens doom.wad by its bare name, so the working directory decides that it is the
    // copy.
    std::filesystem::current_path(folder->path());
  }
  void TearDown() override { ResetSystem(); }

  // Opens the map as the start-up does: its marker, its lumps, the fitted view, the drawing.
  static void OpenMap(int map) {
    // Called once per map, so the file left open by the map before is closed first. The graphics
    // are reset as well, or crosses left by that map could pass for crosses of this one. The view
    // must be fitted before drawing, which projects through it.
    CloseWadIfOpen();
    ResetGraphics();
    OpenWad(Level());
    LocateLevelLumps(Level(), SelectLevel(View().current, MapLevelCode(map)));
    FitViewToLevel(Level(), View(), std::nullopt);
    DrawLevel(Level(), View());
    CountThings(Level());
    DrawThings(Level(), View());
  }
  uint8_t Byte(int32_t at) const { return static_cast<uint8_t>((*file)[static_cast<size_t>(at)]); }

  static inline std::string* file = nullptr;
  static inline TempFolder* folder = nullptr;
};
}  // namespace

TEST_F(Freedoom2Test, AllMapsAreOfferedAndEveryEditableThingHasItsCrossOnScreen) {
  OpenWad(Level());
  std::vector<int> all;
  for (int map = 1; map <= 32; ++map) all.push_back(map);
  EXPECT_EQ(DoomTwoMaps(DirectoryLevelMarkers(Level())), all);
  int32_t things = 0;
  for (int map = 1; map <= 32; ++map) {
    SCOPED_TRACE("map " + std::to_string(map));
    OpenMap(map);
    const LumpSpan span = Level().lumps.things;
    // The first four records are left out of the count: a lump of 200 bytes holds 20 records and
    // gives 16.
    ASSERT_EQ(Level().thingCount, (span.end - span.start) / 10 - 4);
    for (int32_t at = span.start + 40; at + 10 <= span.end; at += 10) {
      const ScreenPoint p = ProjectPoint(View().current, Byte(at), Byte(at + 1), Byte(at + 2), Byte(at + 3));
      // The bounds stop one pixel inside the 640 by 480 screen, so that the four neighbours read
      // below exist.
      ASSERT_TRUE(p.sx >= 1 && p.sx <= 638 && p.sy >= 1 && p.sy <= 478) << "record at " << at << " off the view";
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_EQ(GetPixel(p.sx + dx, p.sy + dy), 15) << "record at " << at;
      }
      ++things;
    }
  }
  // Keeps the loops above from passing because they found nothing to check.
  EXPECT_GT(things, 10000);
}

TEST_F(Freedoom2Test, OnlyNonStandardTypesAreNamedTrash) {
  LoadCatalogue(Catalogue(), kDoomTwoCatalogue);
  std::vector<int> trash;
  for (int map = 1; map <= 32; ++map) {
    CloseWadIfOpen();
    OpenWad(Level());
    LocateLevelLumps(Level(), SelectLevel(View().current, MapLevelCode(map)));
    for (int32_t at = Level().lumps.things.start + 40; at + 10 <= Level().lumps.things.end; at += 10) {
      // Bytes 6 and 7 of a record hold its type. One entry is pushed per thing, so the size
      // checked at the end counts things, not distinct types.
      if (CatalogueNameOf(Catalogue(), Byte(at + 6), Byte(at + 7)) == "Trash") trash.push_back(WordOf(Byte(at + 6), Byte(at + 7)));
    }
  }
  // Neither type is one of the game's: the engine passes over such things.
  for (int type : trash) EXPECT_TRUE(type < 1 || (type > 89 && type < 2001) || type > 3006) << type;
  EXPECT_EQ(trash.size(), 2u);
}

TEST_F(Freedoom2Test, AtScale1WithTabEveryEditableThingCanBeNamedByTheHover) {
  ThingReach reach;
  for (int map = 1; map <= 32; ++map) {
    SCOPED_TRACE("map " + std::to_string(map));
    OpenMap(map);
    CountReachableThings(reach);
  }
  // The totals are sums over the 32 maps. The opening views leave 570 of these things out of
  // reach, and the zoomed views must leave none.
  EXPECT_EQ(reach.things, 11854);
  EXPECT_EQ(reach.atOpening, 11284) << "before: the lowest-numbered thing at each pixel of the opening views";
  EXPECT_EQ(reach.zoomed, reach.things);
}
