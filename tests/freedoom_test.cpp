/*
 * Runs level loading, view fitting, drawing and catalogue lookup against a real game file and
 * compares the results with the file's raw bytes. The suite reads the file once into memory and
 * writes a copy into a temporary folder; the program opens the copy, while the tests take their
 * expected values from the bytes in memory. Each level goes through the same order: close the
 * file, open it, select the level, locate its lumps, and only then fit, draw or count. The level,
 * view and catalogue are global state shared by the tests, so each test has to set up what it
 * uses. Without the game file every test is skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "catalogue/catalogue.h"
#include "mapview/draw.h"
#include "mapview/fit_view.h"
#include "mapview/view.h"
#include "platform/graph.h"
#include "support/file_bytes.h"
#include "support/reach.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "format/byte_order.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
// One 16-byte directory record: where a lump starts in the file, its length in bytes, and its name
// without the zero padding.
struct DirectoryEntry {
  int32_t position;
  int32_t size;
  std::string name;
};

int32_t Le32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Goes from the highest byte down, so the bytes 34 12 00 00 (hex) give 0x1234. The cast to
  // uint8_t matters: where char is signed, a byte such as F0 would otherwise be sign-extended and
  // overwrite the bits already gathered.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(value);
}

// The game file's directory, read here on its own terms from the entry count in the header.
std::vector<DirectoryEntry> ParseDirectory(const std::string& file) {
  // The header holds the entry count at byte 4 and the directory's offset at byte 8.
  const int32_t count = Le32At(file, 4);
  const auto offset = static_cast<size_t>(Le32At(file, 8));
  std::vector<DirectoryEntry> entries;
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = offset + 16 * static_cast<size_t>(i);
    std::string name = file.substr(at + 8, 8);
    // Shorter names are padded with zeros. A name of the full eight characters has none, find then
    // returns npos, and substr keeps it whole.
    name = name.substr(0, name.find('\0'));
    entries.push_back({Le32At(file, at), Le32At(file, at + 4), name});
  }
  return entries;
}

// A copy of the installed file, made once: the installed file is never opened by the system.
class FreedoomTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(QUILLMAP_FREEDOOM_WAD)) return;
    file = new std::string(ReadFileBytes(QUILLMAP_FREEDOOM_WAD));
    folder = new TempFolder;
    folder->Write("doom.wad", *file);
    directory = new std::vector<DirectoryEntry>(ParseDirectory(*file));
  }
  static void TearDownTestSuite() {
    delete folder;
    delete file;
    delete directory;
    folder = nullptr;
    file = nullptr;
    directory = nullptr;
  }
  void SetUp() override {
    if (file == nullptr) GTEST_SKIP() << QUILLMAP_FREEDOOM_WAD << " is not installed (Debian package freedoom)";
    ResetLevelState();
    std::filesystem::current_path(folder->path());
  }
  // Also runs after SetUp has skipped, when no file was opened, hence the conditional close.
  void TearDown() override { CloseWadIfOpen(); }

  // The span of the first entry of this name from entry `from` on, as its
  // size gives it (the lumps are stored in order); `from` moves past it.
  static LumpSpan SpanAfter(size_t& from, const std::string& name) {
    // The last entry is never matched, because the check below needs the position of the entry
    // after it.
    for (size_t i = from; i + 1 < directory->size(); ++i) {
      const DirectoryEntry& entry = (*directory)[i];
      if (entry.name == name) {
        // Lump names such as THINGS recur in every level, so a search has to go on from the
        // level's own marker; moving `from` forward ties each result to that level.
        from = i + 1;
        // Lumps are stored 4-byte aligned: the next one begins up to 3 bytes later, never before.
        EXPECT_GE((*directory)[i + 1].position, entry.position + entry.size);
        // A lump of 10 bytes at 100 ends at 110, and the next may begin anywhere from 110 to 113.
        EXPECT_LE((*directory)[i + 1].position, entry.position + entry.size + 3);
        return {entry.position, entry.position + entry.size};
      }
    }
    ADD_FAILURE() << name << " not found";
    return {};
  }

  static inline std::string* file = nullptr;
  static inline TempFolder* folder = nullptr;
  static inline std::vector<DirectoryEntry>* directory = nullptr;
};
}  // namespace

TEST_F(FreedoomTest, TheLevelsLumpsAreTheSpansOfTheDirectory) {
  // The figures in these tests belong to one particular build of the game file. Another build
  // stops here, before the lumps are compared.
  ASSERT_EQ(file->size(), 27284992u);
  // An offset above 16777216 needs its fourth byte, so reading only three would go wrong with this
  // file.
  ASSERT_EQ(Le32At(*file, 8), 27235696) << "the directory lies above 16 MiB";
  for (const LevelTableRow& row : LevelTable) {
    SCOPED_TRACE(row.mapName);
    CloseWadIfOpen();
    OpenWad(Level());
    LocateLevelLumps(Level(), row.mapName);
    size_t from = 0;
    // Only moves `from` past the level's marker; the span itself is not needed. The three calls
    // after it must keep the order in which the lumps follow the marker.
    SpanAfter(from, row.mapName);
    const LumpSpan things = SpanAfter(from, "THINGS");
    const LumpSpan linedefs = SpanAfter(from, "LINEDEFS");
    const LumpSpan vertexes = SpanAfter(from, "VERTEXES");
    EXPECT_EQ(Level().lumps.things.start, things.start);
    EXPECT_EQ(Level().lumps.things.end, things.end);
    EXPECT_EQ(Level().lumps.linedefs.start, linedefs.start);
    EXPECT_EQ(Level().lumps.linedefs.end, linedefs.end);
    EXPECT_EQ(Level().lumps.vertexes.start, vertexes.start);
    EXPECT_EQ(Level().lumps.vertexes.end, vertexes.end);
  }
}

TEST_F(FreedoomTest, E1M6ShowsAWhiteCrossForEveryEditableThing) {
  OpenWad(Level());
  // Level code 16 is E1M6. The view set by SelectLevel is used as it is, without fitting.
  LocateLevelLumps(Level(), SelectLevel(View().current, 16));
  DrawLevel(Level(), View());
  CountThings(Level());
  DrawThings(Level(), View());
  const LumpSpan span = Level().lumps.things;
  const int32_t records = (span.end - span.start) / 10;
  ASSERT_EQ(Level().thingCount, records - 4);
  ASSERT_GT(Level().thingCount, 0);
  // Records are numbered from 1, so record 5 is the first editable one and begins 40 bytes into
  // the lump.
  for (int32_t record = 5; record <= records; ++record) {
    const size_t at = static_cast<size_t>(span.start + 10 * (record - 1));
    const auto byte = [&](size_t i) { return static_cast<uint8_t>((*file)[at + i]); };
    const ScreenPoint p = ProjectPoint(View().current, byte(0), byte(1), byte(2), byte(3));
    ASSERT_TRUE(p.sx >= 1 && p.sx <= 638 && p.sy >= 1 && p.sy <= 478) << "record " << record << " off the view";
    // Checks the pixels left, right, below and above the centre; the centre itself is not tested.
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, 1}, {0, -1}}) {
      EXPECT_EQ(GetPixel(p.sx + dx, p.sy + dy), 15) << "record " << record << " at " << p.sx << "," << p.sy;
    }
  }
}

namespace {
struct ScreenCount {
  int32_t things = 0, onScreen = 0;
  std::vector<std::string> off;
};

// Opens the level, chooses its view as the start-up does, checks that every
// vertex projects into the frame, and counts the things whose cross centre does.
void CountThingsOnScreen(const std::string& file, int16_t code, ScreenCount& count) {
  CloseWadIfOpen();
  OpenWad(Level());
  const std::string mapName = SelectLevel(View().current, code);
  LocateLevelLumps(Level(), mapName);
  // SelectLevel must come first, since the view it chose is what is handed over as the preset.
  // Fourth episode levels are fitted without a preset.
  FitViewToLevel(Level(), View(), IsFourthEpisodeLevel(code) ? std::nullopt : std::optional(View().current));
  const auto byte = [&](int32_t at) { return static_cast<uint8_t>(file[static_cast<size_t>(at)]); };
  // Accepts the whole 640 by 480 screen, edges included, because only the centre is judged; the
  // arms of a cross may fall outside.
  const auto inside = [](const ScreenPoint& p) { return p.sx >= 0 && p.sx <= 639 && p.sy >= 0 && p.sy <= 479; };
  const LumpSpan vertexes = Level().lumps.vertexes;
  for (int32_t at = vertexes.start; at + 4 <= vertexes.end; at += 4) {
    ASSERT_TRUE(inside(ProjectPoint(View().current, byte(at), byte(at + 1), byte(at + 2), byte(at + 3)))) << "vertex at " << at;
  }
  const LumpSpan span = Level().lumps.things;
  for (int32_t at = span.start + 40; at + 10 <= span.end; at += 10) {
    ++count.things;
    if (inside(ProjectPoint(View().current, byte(at), byte(at + 1), byte(at + 2), byte(at + 3)))) {
      ++count.onScreen;
    } else {
      count.off.push_back(mapName + " (" + std::to_string(WordOf(byte(at), byte(at + 1))) + ", " +
                          std::to_string(WordOf(byte(at + 2), byte(at + 3))) + ")");
    }
  }
}
}  // namespace

TEST_F(FreedoomTest, EveryLevelIsFramedAndEveryThingInsideItIsOnScreen) {
  ScreenCount count;
  for (const LevelTableRow& row : LevelTable) {
    SCOPED_TRACE(row.mapName);
    CountThingsOnScreen(*file, row.levelCode, count);
    const bool tableKept = std::string(row.mapName) == "E1M6" || std::string(row.mapName) == "E2M8";
    // Works in both directions: the two levels named above must keep all three values of their
    // table row, and every other level must differ from its row in at least one.
    EXPECT_EQ(View().current.scale == row.view.scale && View().current.xOffset == row.view.xOffset &&
                  View().current.yOffset == row.view.yOffset,
              tableKept);
  }
  EXPECT_EQ(count.things, 9306);
  EXPECT_EQ(count.onScreen, 9305);
  EXPECT_EQ(count.off, std::vector<std::string>{"E3M7 (10880, 24608)"}) << "only the thing outside its level";
}

TEST_F(FreedoomTest, EveryThingOfTheFourthEpisodeIsOnScreen) {
  ScreenCount count;
  for (int16_t code = 41; code <= 49; ++code) {
    SCOPED_TRACE(code);
    CountThingsOnScreen(*file, code, count);
  }
  EXPECT_EQ(count.things, 6015);
  EXPECT_EQ(count.onScreen, count.things);
  EXPECT_EQ(count.off, std::vector<std::string>{});
}

TEST_F(FreedoomTest, E1M1IsFittedToTheWindow) {
  OpenWad(Level());
  LocateLevelLumps(Level(), SelectLevel(View().current, 11));
  FitViewToLevel(Level(), View(), View().current);
  EXPECT_EQ(View().current.scale, 8);
  EXPECT_EQ(View().current.xOffset, -1424);
  EXPECT_EQ(View().current.yOffset, 5280);
}

TEST_F(FreedoomTest, AtScale1WithTabEveryEditableThingCanBeNamedByTheHover) {
  ThingReach reach;
  for (int16_t code : {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36,
                       37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49}) {
    SCOPED_TRACE(code);
    CloseWadIfOpen();
    OpenWad(Level());
    LocateLevelLumps(Level(), SelectLevel(View().current, code));
    FitViewToLevel(Level(), View(), IsFourthEpisodeLevel(code) ? std::nullopt : std::optional(View().current));
    CountThings(Level());
    CountReachableThings(reach);
  }
  // The sum of the two counts above, 9306 in the table's levels and 6015 in the fourth episode.
  EXPECT_EQ(reach.things, 15321);
  // Before: only the lowest-numbered thing at each pixel of the opening views (one thing is off its view).
  EXPECT_EQ(reach.atOpening, 14794);
  // Zooming must bring in the 527 things that the opening views do not reach.
  EXPECT_EQ(reach.zoomed, reach.things);
}

TEST_F(FreedoomTest, OnlyNonStandardTypesAreNamedTrash) {
  // Written here and not in the suite's set-up, as no other test in this suite loads the
  // catalogue. It has to be in place before LoadCatalogue runs.
  folder->Write("editor.dat", ReadFileBytes(std::string(QUILLMAP_DATA_DIR) + "/EDITOR.DAT"));
  LoadCatalogue(Catalogue());
  std::vector<int16_t> codes;
  for (const LevelTableRow& row : LevelTable) codes.push_back(row.levelCode);
  for (int16_t code = 41; code <= 49; ++code) codes.push_back(code);
  std::vector<int> trash;
  for (int16_t code : codes) {
    CloseWadIfOpen();
    OpenWad(Level());
    LocateLevelLumps(Level(), SelectLevel(View().current, code));
    for (int32_t at = Level().lumps.things.start + 40; at + 10 <= Level().lumps.things.end; at += 10) {
      const auto byte = [&](int32_t i) { return static_cast<uint8_t>((*file)[static_cast<size_t>(at + i)]); };
      if (CatalogueNameOf(Catalogue(), byte(6), byte(7)) == "Trash") trash.push_back(WordOf(byte(6), byte(7)));
    }
  }
  // The catalogue is global and TearDown only closes the file, so the table is emptied here to
  // keep it from later tests.
  Catalogue() = CatalogueTable{};
  for (int type : trash) EXPECT_TRUE(type < 1 || (type > 63 && type < 2001) || type > 3006) << type;
  EXPECT_EQ(trash.size(), 3u);
}
