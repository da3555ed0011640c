/*
 * Builds small WAD files in a temporary folder, draws their level and things, and checks the
 * resulting pixels in the shared Frame. Test points are chosen as screen pixels and turned back
 * into map coordinates, so expectations can be written in pixels. OpenLevel writes and opens the
 * file, selects the view and finds the lumps; DrawLevel and DrawThings then work on the global
 * Level() and View(). Because that state is global, tests that loop over several files must close
 * the old one and clear the frame themselves. Several tests also check the file position, which
 * shows how many records were read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "mapview/draw.h"
#include "mapview/thing_at_point.h"
#include "mapview/thing_pictures.h"
#include "mapview/view.h"
#include "platform/binfile.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "support/picture_lumps.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "wad/records.h"
#include "wad/sprites.h"
#include "wad/wad_file.h"

namespace {
// The stored position that E1M1 projects to this pixel.
VertexSpec PointAt(int px, int py) {
  // Selecting the level has a lasting effect on the shared view, and must come first because the
  // unprojection depends on it.
  SelectLevel(View().current, 11);
  const MapPoint m = UnprojectPoint(View().current, static_cast<int16_t>(px), static_cast<int16_t>(py));
  return {static_cast<int16_t>(m.x), static_cast<int16_t>(m.y)};
}
// Type 3001 is the imp, facing angle 0, with flags 7; tests that care about type or angle
// overwrite those fields.
ThingSpec ThingAt(int px, int py) {
  const VertexSpec p = PointAt(px, py);
  return {p.x, p.y, 0, 3001, 7};
}

using FrameCopy = std::unique_ptr<uint8_t[]>;
FrameCopy CopyOfFrame() {
  FrameCopy copy(new uint8_t[sizeof Frame]);
  std::memcpy(copy.get(), Frame, sizeof Frame);
  return copy;
}
bool SameFrame(const FrameCopy& a, const FrameCopy& b) { return std::memcmp(a.get(), b.get(), sizeof Frame) == 0; }
// Counts every pixel that is not colour 0, so something drawn in black would not show up here.
int SetPixels() {
  int count = 0;
  for (const auto& row : Frame) {
    for (uint8_t pixel : row) count += pixel != 0;
  }
  return count;
}

// SetUp runs once per test, not once per table row, which is why the loops below do their own
// resetting.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLevelState(); }
  void TearDown() override { CloseWadIfOpen(); }

  // A level of raw lump bytes, opened and located under E1M1's view.
  void OpenLevel(const std::string& things, const std::string& linedefs, const std::string& vertexes) {
    WadBuilder wad;
    // The SIDEDEFS bytes are filler, but they matter: a read past the end of LINEDEFS lands in
    // them.
    wad.Lump("E1M1", "").Lump("THINGS", things).Lump("LINEDEFS", linedefs).Lump("SIDEDEFS", std::string(30, 's'));
    wad.Lump("VERTEXES", vertexes).Lump("SEGS", std::string(24, 'g'));
    wad.WriteTo(folder);
    // The order counts: the file must be open before its lumps can be located, and the things can
    // be counted only once THINGS has been found.
    OpenWad(Level());
    SelectLevel(View().current, 11);
    LocateLevelLumps(Level(), "E1M1");
    CountThings(Level());
  }

  int32_t Position() {
    int32_t position = 0;
    CheckIo(FilePosition(Level().file, position));
    return position;
  }

  TempFolder folder;
};
}  // namespace

TEST_F(DrawTest, ALineTakesTheLowFourBitsOfItsFlagsAsColourAndNoneIsBlack) {
  struct Case {
    int16_t flagsLow;
    uint8_t colour;
    // A wall whose low four bits are clear, as the outer walls of freedoom2's MAP07, shows dark grey.
  } cases[] = {{1, 1}, {4, 4}, {33, 1}, {15, 15}, {0, 8}, {16, 8}, {128, 8}, {0x1FA, 10}, {8, 8}};
  std::vector<VertexSpec> vertices;
  std::vector<LinedefSpec> lines;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    // Line i joins vertices 2i and 2i + 1 on a row of its own, 10 pixels below the last, so no
    // line can overwrite another.
    vertices.push_back(PointAt(100, 10 + 10 * i));
    vertices.push_back(PointAt(200, 10 + 10 * i));
    lines.push_back({static_cast<uint16_t>(2 * i), static_cast<uint16_t>(2 * i + 1), cases[i].flagsLow});
  }
  OpenLevel(ThingsLump({{}, {}, {}, {}}), LinedefsLump(lines), VertexesLump(vertices));
  DrawLevel(Level(), View());
  EXPECT_EQ(View().maxColor, 15);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    for (int x : {100, 150, 200}) {
      EXPECT_EQ(GetPixel(x, 10 + 10 * i), cases[i].colour) << "flagsLow " << cases[i].flagsLow << " at x " << x;
    }
  }
}

TEST_F(DrawTest, ALineToAVertexTheLumpDoesNotHoldIsNotDrawn) {
  const std::vector<VertexSpec> vertices = {PointAt(100, 100), PointAt(300, 200), PointAt(50, 400)};
  // Only indices 0 to 2 exist. Index 3 is the first one past the end and is tried at either end of
  // a line; 65535 would look like -1 if it were read as signed.
  const std::vector<LinedefSpec> lines = {{0, 1, 1}, {0, 3, 2}, {3, 0, 3}, {2, 5000, 4}, {65535, 1, 5}, {1, 2, 6}};
  OpenLevel(ThingsLump({{}, {}, {}, {}}), LinedefsLump(lines), VertexesLump(vertices));
  DrawLevel(Level(), View());
  EXPECT_EQ(View().projected.count, 3);
  const FrameCopy drawn = CopyOfFrame();

  // The expected picture is drawn directly, after the first was copied, since both use the same
  // Frame. The lines keep their file order because they share the pixel (300, 200), where the
  // later colour stays.
  ResetGraphics();
  SetColor(1);
  Line(100, 100, 300, 200);
  SetColor(6);
  Line(300, 200, 50, 400);
  EXPECT_TRUE(SameFrame(drawn, CopyOfFrame())) << "only the lines between held vertices";
  EXPECT_EQ(GetPixel(0, 0), 0);
}

TEST_F(DrawTest, EveryVertexOfTheLumpIsLoaded) {
  struct Case {
    int32_t vertices;
    int32_t loaded;
  } cases[] = {{2000, 2000}, {6350, 6350}, {65536, 65536}, {65537 + 3, 65536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    CloseWadIfOpen();
    ResetGraphics();
    std::vector<VertexSpec> vertices;
    // Vertices fill the screen row by row, so an index gives its pixel: the last of 2000, index
    // 1999, is at (79, 3).
    for (int32_t i = 0; i < c.vertices; ++i) vertices.push_back(PointAt(i % 640, (i / 640) % 480));
    OpenLevel(ThingsLump({{}, {}, {}, {}}), LinedefsLump({{10, 1800, 4}}), VertexesLump(vertices));
    DrawLevel(Level(), View());
    EXPECT_EQ(View().projected.count, c.loaded);
    EXPECT_EQ(View().projected.screenX[c.loaded - 1], (c.loaded - 1) % 640);
    EXPECT_EQ(View().projected.screenY[c.loaded - 1], ((c.loaded - 1) / 640) % 480);
    // Vertex 10 is (10, 0), vertex 1800 is (520, 2): the line runs between them, not to the corner.
    EXPECT_EQ(GetPixel(10, 0), 4);
    EXPECT_EQ(GetPixel(520, 2), 4);
    EXPECT_EQ(GetPixel(0, 0), 0);
  }
}

TEST_F(DrawTest, TheLinedefPassStopsWhenFewerThan14BytesAreLeft) {
  struct Case {
    int32_t records;
    int32_t spareBytes;  // after the last whole record
    int32_t drawn;
  } cases[] = {{475, 0, 475}, {475, 5, 475}, {475, 13, 475}, {1, 0, 1}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records and " + std::to_string(c.spareBytes) + " bytes");
    CloseWadIfOpen();
    ResetGraphics();
    // Line i is the single pixel of vertex i, so every line drawn sets one pixel of its own.
    std::vector<VertexSpec> vertices;
    std::vector<LinedefSpec> lines;
    for (int32_t i = 0; i < 476; ++i) vertices.push_back(PointAt(i % 600, 20 + i / 600));
    // Both ends are the same vertex, and colour 9 is not 0, so SetPixels counts the lines.
    for (int32_t i = 0; i < c.records; ++i) lines.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(i), 9});
    // An empty lump: the record read anyway comes from the SIDEDEFS bytes after it.
    OpenLevel(ThingsLump({{}, {}, {}, {}}), LinedefsLump(lines) + std::string(static_cast<size_t>(c.spareBytes), 'x'),
              VertexesLump(vertices));
    DrawLevel(Level(), View());
    // The position is where reading stopped, so it also catches a record that was read but drew
    // nothing.
    EXPECT_EQ(Position(), Level().lumps.linedefs.start + 14 * std::max(c.records, 1));
    // For the empty lump only the position is checked, since what its one record draws depends on
    // filler bytes.
    if (c.records > 0) {
      EXPECT_EQ(SetPixels(), c.drawn);
    }
  }
}

TEST_F(DrawTest, EveryRecordGetsAWhiteCrossTheFirstFourToo) {
  const std::vector<ThingSpec> things = {ThingAt(10, 10), ThingAt(20, 10), ThingAt(30, 10), ThingAt(40, 10),
                                         ThingAt(100, 50), ThingAt(200, 60), ThingAt(0, 0), ThingAt(639, 479)};
  OpenLevel(ThingsLump(things), LinedefsLump({{0, 0, 0}}), VertexesLump({PointAt(5, 5)}));
  DrawLevel(Level(), View());
  DrawThings(Level(), View());
  // Eight records are stored but the first four are not counted as editable, though they are drawn
  // like the others.
  ASSERT_EQ(Level().thingCount, 4);
  struct Cross {
    int x, y;
  } crosses[] = {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {100, 50}, {200, 60}, {0, 0}, {639, 479}};
  for (const Cross& c : crosses) {
    EXPECT_EQ(GetPixel(c.x, c.y), 0) << "the centre stays unset";
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, 1}, {0, -1}}) {
      const int x = c.x + dx, y = c.y + dy;
      // The last two crosses sit in screen corners, where two of their four arms fall outside the
      // frame.
      if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
      EXPECT_EQ(GetPixel(x, y), 15) << x << "," << y;
    }
  }
  // 4 x 4 + 4 + 4 + 2 + 2 pixels: the crosses at the corners lose their outer half;
  // and the one-point line at (5, 5).
  EXPECT_EQ(SetPixels(), 29);
  // Eight records of 10 bytes each have been read.
  EXPECT_EQ(Position(), Level().lumps.things.start + 80);
}

TEST_F(DrawTest, WithoutEditableThingsTheFourRecordsAreStillRead) {
  // Three records and ten bytes of text make 40 bytes, so the text is read as a fourth record.
  OpenLevel(ThingsLump({ThingAt(10, 10), ThingAt(20, 10), ThingAt(30, 10)}) + "0123456789",
            LinedefsLump({{0, 0, 0}}), VertexesLump({PointAt(5, 5)}));
  DrawLevel(Level(), View());
  ASSERT_EQ(Level().thingCount, 0);
  DrawThings(Level(), View());
  EXPECT_EQ(SetPixels(), 13) << "the three records' crosses, the fourth's point off the screen, and the one-point line";
  // Thing 1 is the first editable one, so its offset is also the end of the four records before
  // it.
  EXPECT_EQ(Position(), ThingRecordOffset(Level().lumps.things.start, 1));
}

TEST_F(DrawTest, TheDetailViewColoursEachMarkByKindAndShowsItsFacing) {
  struct Case {
    int16_t type;
    uint8_t colour;
  } kinds[] = {
      {3001, 12}, {9, 12}, {58, 12}, {16, 12}, {65, 12}, {84, 12},  // monsters, light red
      {2001, 14}, {82, 14}, {2048, 14}, {8, 14}, {17, 14},           // weapons and ammunition, yellow
      {2012, 10}, {2014, 10}, {2019, 10},                            // health and armour, light green
      {2013, 11}, {83, 11}, {5, 11}, {38, 11}, {2045, 11},           // power-ups and keys, light cyan
      {1, 15}, {4, 15}, {11, 15}, {14, 15},                          // player starts and teleports, white
      {2035, 7}, {2028, 7}, {41, 7}, {70, 7}, {86, 7},               // decorations and obstacles, light grey
      {0, 13}, {2009, 13}, {3007, 13}, {9999, 13}, {-1, 13},         // unknown, light magenta
  };
  // Facing: to the nearest multiple of 45 degrees, 0 east, 90 up.
  struct Facing {
    int16_t angle;
    int dx, dy;
  } facings[] = {{0, 2, 0}, {45, 2, -2}, {90, 0, -2}, {135, -2, -2}, {180, -2, 0}, {225, -2, 2}, {270, 0, 2},
                 {315, 2, 2}, {22, 2, 0}, {23, 2, -2}, {350, 2, 0}, {-90, 0, 2}, {720, 2, 0}};
  // Four blank records take the places that are not editable, so the marks under test start at
  // thing 1.
  std::vector<ThingSpec> things(4);
  for (size_t i = 0; i < std::size(kinds); ++i) {
    ThingSpec thing = ThingAt(20 + 12 * static_cast<int>(i), 100);
    thing.type = kinds[i].type;
    things.push_back(thing);
  }
  for (size_t i = 0; i < std::size(facings); ++i) {
    // Marks stand 12 pixels apart and reach 2 pixels to each side, so neighbours cannot touch.
    ThingSpec thing = ThingAt(20 + 12 * static_cast<int>(i), 200);
    thing.angle = facings[i].angle;
    things.push_back(thing);
  }
  OpenLevel(ThingsLump(things), LinedefsLump({{0, 0, 1}}), VertexesLump({PointAt(5, 5)}));
  View().detail = true;
  DrawLevel(Level(), View());
  DrawThings(Level(), View());
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE("type " + std::to_string(kinds[i].type));
    const int x = 20 + 12 * static_cast<int>(i);
    EXPECT_TRUE(GetPixel(x - 1, 100) == kinds[i].colour && GetPixel(x + 1, 100) == kinds[i].colour &&
                GetPixel(x, 99) == kinds[i].colour && GetPixel(x, 101) == kinds[i].colour);
    EXPECT_EQ(GetPixel(x, 100), 0) << "the centre stays clear for the pointer";
  }
  for (size_t i = 0; i < std::size(facings); ++i) {
    SCOPED_TRACE("angle " + std::to_string(facings[i].angle));
    const int x = 20 + 12 * static_cast<int>(i);
    // Looks at the eight points 2 pixels from the centre; exactly one, the facing, may be lit, in
    // the 12 of the imp type that ThingAt sets.
    for (int dx : {-2, 0, 2}) {
      for (int dy : {-2, 0, 2}) {
        if (dx == 0 && dy == 0) continue;
        const bool facing = dx == facings[i].dx && dy == facings[i].dy;
        EXPECT_EQ(GetPixel(x + dx, 200 + dy), facing ? 12 : 0) << dx << "," << dy;
      }
    }
  }
}

namespace {
// A 16 by 8 picture of colour index 4 (red in this palette) for the imp, one of 2 by 2 for the barrel.
ThingPictures ImpAndBarrelPictures() {
  SpriteLumps lumps;
  lumps.hasPalette = true;
  lumps.palette[4][0] = 0xAA;
  const std::vector<std::vector<PostSpec>> columns(16, {{0, std::vector<uint8_t>(8, 4)}});
  const std::string imp = PictureLump(16, 8, columns);
  const std::string barrel = PictureLump(2, 2, {{{0, {4, 4}}}, {{0, {4, 4}}}});
  // A picture begins with 8 bytes of header and a 4-byte offset for each column, 72 bytes for 16
  // columns, so a cut at 40 falls inside the offset table.
  const std::string hostile = PictureLump(16, 8, columns).substr(0, 40);  // columns past the lump
  lumps.lumps["TROOA0"].assign(imp.begin(), imp.end());
  lumps.lumps["BAR1A0"].assign(barrel.begin(), barrel.end());
  lumps.lumps["POSSA0"].assign(hostile.begin(), hostile.end());
  ThingPictures pictures;
  BuildThingPictures(lumps, pictures);
  return pictures;
}
}  // namespace

// At scale 1 the imp is 16 pixels wide: its picture, centred on its point, with
// that pixel left clear; at scale 2 it is 8 wide; at scale 3 under 8: the cross.
// A barrel too narrow, a hostile picture and a type without one keep the cross.
TEST_F(DrawTest, InTheDetailViewAThingAtLeast8PixelsWideIsItsPicture) {
  const ThingPictures pictures = ImpAndBarrelPictures();
  // The one fault is the cut picture; the barrel's is merely small and is not reported.
  EXPECT_EQ(pictures.faults.size(), 1u);
  struct Case {
    const char* what;
    int16_t type;
    int16_t scale;
    int widthDrawn;  // 0: the cross
  } cases[] = {
      {"imp at scale 1", 3001, 1, 16}, {"imp at scale 2", 3001, 2, 8}, {"imp at scale 3", 3001, 3, 0},
      {"barrel", 2035, 1, 0},          {"hostile zombieman", 3004, 1, 0}, {"teleport destination", 14, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLevelState();
    ClearDevice();
    // The view is prepared apart and installed after OpenLevel, because PointAt and OpenLevel both
    // select the level on the shared view again.
    LevelView view{};
    SelectLevel(view, 11);
    view.scale = c.scale;
    const MapPoint at = UnprojectPoint(view, 300, 200);
    std::vector<ThingSpec> things(4);
    const ThingSpec thing{static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), 0, c.type, 7};
    things.push_back(thing);
    OpenLevel(ThingsLump(things), LinedefsLump({{0, 0, 1}}), VertexesLump({PointAt(5, 5)}));
    View().current = view;
    View().detail = true;
    View().pictures = &pictures;
    // At scales above 1 a pixel may not survive the trip to map units and back, so the centre is
    // projected from the stored position instead of taken as (300, 200).
    const ScreenPoint centre = ProjectThing(View().current, thing.x, thing.y);
    DrawThings(Level(), View());
    EXPECT_EQ(GetPixel(centre.sx, centre.sy), 0) << "the centre stays clear for the pointer";
    EXPECT_EQ(FindThingAt(Level(), View(), centre.sx, centre.sy).thing, 1) << "found at its centre, as before";
    if (c.widthDrawn == 0) {
      // An arm is lit but the diagonal pixel is not, which tells a cross from a picture, as a
      // picture would fill both.
      EXPECT_NE(GetPixel(centre.sx - 1, centre.sy), 0);
      EXPECT_EQ(GetPixel(centre.sx - 1, centre.sy - 1), 0);
      continue;
    }
    // The imp is half as high as it is wide: 16 by 8 is 128 pixels, less the clear centre 127, and
    // at scale 2 it is 8 by 4, so 31. DrawLevel is not called, so no line adds to the count.
    EXPECT_EQ(SetPixels(), c.widthDrawn * c.widthDrawn / 2 - 1);
    EXPECT_EQ(GetPixel(centre.sx - c.widthDrawn / 2, centre.sy - c.widthDrawn / 4), 4);  // 0xAA0000, red
    EXPECT_EQ(GetPixel(centre.sx - c.widthDrawn / 2 - 1, centre.sy), 0);
    // The centre belongs to the right and lower half, so a width of 16 runs from -8 to +7 and a
    // height of 8 from -4 to +3.
    EXPECT_EQ(GetPixel(centre.sx + c.widthDrawn / 2 - 1, centre.sy + c.widthDrawn / 4 - 1), 4);
    EXPECT_EQ(GetPixel(centre.sx + c.widthDrawn / 2, centre.sy), 0);
    CloseWadIfOpen();
  }
}
