/*
 * Checks the arithmetic that turns stored map positions into screen pixels and back, and the ways
 * a view is chosen: from the level table, by fitting the level's vertices, by zooming and by
 * panning. A view is a scale in map units per pixel and two offsets; with b = stored value + 2,560
 * wrapped to 16 bits, sx = (bx + xOffset) / scale and sy = (yOffset - by) / scale. The helpers
 * Project and RoundTripMisses take no view: they read the global View().current, so a test has to
 * set it before it calls them. The tests lean on one property throughout, that a pixel turned into
 * a map position and back is the same pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "mapview/fit_view.h"
#include "mapview/view.h"
#include "support/capture.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "wad/wad_file.h"

namespace {
// A map position as the four bytes ProjectPoint takes, the low byte of each coordinate first.
struct Stored {
  uint8_t xLow, xHigh, yLow, yHigh;
};
// Keeps bits 0 to 15 only, so a value outside the 16-bit range wraps: 40,000 gives the same bytes
// as -25,536, and -100 gives 9C FF.
Stored BytesOf(int32_t x, int32_t y) {
  const auto low = [](int32_t v) { return static_cast<uint8_t>(v & 0xFF); };
  const auto high = [](int32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); };
  return {low(x), high(x), low(y), high(y)};
}
ScreenPoint Project(int32_t x, int32_t y) {
  const Stored s = BytesOf(x, y);
  return ProjectPoint(View().current, s.xLow, s.xHigh, s.yLow, s.yHigh);
}

// Pointer positions of the whole screen that do not come back to their own pixel.
int RoundTripMisses() {
  // Tries all 307,200 pixels. A pixel whose biased position lies past 32,767 or below -32,768
  // wraps in the round trip, lands elsewhere and counts as a miss, so 0 also means that the whole
  // screen lies inside the 16-bit range.
  int misses = 0;
  for (int16_t py = 0; py < 480; ++py) {
    for (int16_t px = 0; px < 640; ++px) {
      const MapPoint m = UnprojectPoint(View().current, px, py);
      const ScreenPoint p = Project(m.x, m.y);
      if (p.sx != px || p.sy != py) ++misses;
    }
  }
  return misses;
}
}  // namespace

TEST(LevelTableTest, RowsInOrderWithTheirViews) {
  // SelectLevel returns the map name and writes the row's view through its first argument, which
  // is why the global view is checked after each call.
  EXPECT_EQ(SelectLevel(View().current, 11), "E1M1");
  EXPECT_EQ(View().current.scale, 8);
  EXPECT_EQ(View().current.xOffset, -1556);
  EXPECT_EQ(View().current.yOffset, 984);
  EXPECT_EQ(SelectLevel(View().current, 24), "E2M4");
  EXPECT_EQ(View().current.yOffset, 3358);
  EXPECT_EQ(SelectLevel(View().current, 39), "E3M9");
  EXPECT_EQ(View().current.scale, 13);
  EXPECT_EQ(View().current.xOffset, 584);
  EXPECT_EQ(View().current.yOffset, 6432);
  int i = 0;
  for (int episode = 1; episode <= 3; ++episode) {
    for (int level = 1; level <= 9; ++level, ++i) {
      // The index i runs on across episodes, so this pins the order of the rows: code 11 at index
      // 0, 21 at 9 and 39 at 26.
      const LevelTableRow& row = LevelTable[i];
      EXPECT_EQ(row.levelCode, episode * 10 + level);
      EXPECT_EQ(std::string(row.mapName), std::string("E").append(std::to_string(episode)).append("M").append(std::to_string(level)));
      EXPECT_GE(row.view.scale, 5);
      EXPECT_LE(row.view.scale, 13);
    }
  }
}

TEST(LevelTableTest, TheFourthEpisodeHasNoRowAndLeavesTheViewToTheFit) {
  const struct {
    int16_t code;
    const char* mapName;
  } cases[] = {{41, "E4M1"}, {45, "E4M5"}, {49, "E4M9"}};
  for (const auto& c : cases) {
    // A marker view: xOffset 1 must survive the call, because a fourth-episode level gets its name
    // but no view.
    View().current = {8, 1, 2};
    EXPECT_TRUE(IsFourthEpisodeLevel(c.code));
    EXPECT_EQ(SelectLevel(View().current, c.code), c.mapName);
    EXPECT_EQ(View().current.xOffset, 1) << "no table view is set";
  }
  for (const LevelTableRow& row : LevelTable) EXPECT_FALSE(IsFourthEpisodeLevel(row.levelCode));
}

TEST(LevelTableTest, ACodeWithoutARowEndsWithError1) {
  // Codes on either side of the valid ones: a level digit of 0, an episode past the fourth, zero
  // and a negative code.
  for (int16_t code : {10, 20, 30, 40, 50, 0, 51, -11}) {
    ConsoleCapture console("", true);
    View().current = {8, 1, 2};
    // SelectLevel ends the program for such a code, so it runs inside ExitCodeOf. The expected
    // output starts with the escape sequences that clear the screen and home the cursor, and the
    // view stays as it was.
    EXPECT_EQ(ExitCodeOf([&] { SelectLevel(View().current, code); }), kExitFailed) << code;
    EXPECT_EQ(console.Output(), "\x1b[2J\x1b[HERROR 1 !!! Please report !!!\n") << code;
    EXPECT_EQ(View().current.xOffset, 1);
  }
}

TEST(ProjectPointTest, WorkedExamplesOfE1M1) {
  SelectLevel(View().current, 11);
  // First row: 1,000 + 2,560 - 1,556 = 2,004, and 2,004 / 8 is cut to 250; for y, 984 - (-3,000 +
  // 2,560) = 1,424, and 1,424 / 8 = 178. The row with x = 30,208 wraps to -32,768, so sx = -34,324
  // / 8, cut to -4,290.
  struct Case {
    int32_t x, y, sx, sy;
  } cases[] = {
      {1000, -3000, 250, 178},
      {1008, -3000, 251, 178},
      {1000, -2992, 250, 177},
      {996, -3000, 250, 178},
      {30208, 0, -4290, -197},       // the biased x wraps to -32,768
      {32767, 0, -3970, -197},
      {-32768, 0, -3970, -197},
      {0, 30208, 125, 4219},         // a wrapped y lands far below the screen
      {-1004, -1576, 0, 0},          // top-left corner
      {-1004 - 7, -1576 + 7, 0, 0},  // truncation toward zero: column 0 is wider
      {-1004 - 8, -1576 + 8, -1, -1},
  };
  for (const Case& c : cases) {
    const ScreenPoint p = Project(c.x, c.y);
    EXPECT_EQ(p.sx, c.sx) << c.x << "," << c.y;
    EXPECT_EQ(p.sy, c.sy) << c.x << "," << c.y;
  }
  // x = -100 is stored as 9C FF; its biased word is 0x099C.
  EXPECT_EQ(ProjectPoint(View().current, 0x9C, 0xFF, 0, 0).sx, (2460 - 1556) / 8);
}

TEST(UnprojectPointTest, WorkedExamplesOfE1M1) {
  SelectLevel(View().current, 11);
  // Here x = px * 8 + 1,556 - 2,560 and y = 984 - py * 8 - 2,560. In the last row 5,000 * 8 =
  // 40,000 wraps to -25,536 before the offset is applied, giving x = -26,540.
  struct Case {
    int16_t px, py;
    int32_t x, y;
  } cases[] = {
      {0, 0, -1004, -1576},
      {250, 178, 996, -3000},
      {639, 479, 639 * 8 + 1556 - 2560, 984 - 479 * 8 - 2560},
      {5000, 0, static_cast<int16_t>(40000) + 1556 - 2560, -1576},  // the product is 16 bits
  };
  for (const Case& c : cases) {
    const MapPoint m = UnprojectPoint(View().current, c.px, c.py);
    EXPECT_EQ(m.x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(m.y, c.y) << c.px << "," << c.py;
  }
}

// Holds because unprojecting yields an exact multiple of the scale from the offset, which the
// division in ProjectPoint undoes without a remainder.
TEST(TransformTest, UnprojectThenProjectGivesThePixelBackOnEveryLevel) {
  for (const LevelTableRow& row : LevelTable) {
    SelectLevel(View().current, row.levelCode);
    EXPECT_EQ(RoundTripMisses(), 0) << row.mapName;
  }
}

TEST(TransformTest, ProjectThenUnprojectSnapsToTheGrid) {
  SelectLevel(View().current, 11);
  // The division drops the remainder: x = 1,000 falls in column 250, whose left edge is 996, while
  // y = -3,000 already lies on the grid. Projecting the snapped point again gives the same pixel,
  // so repeated round trips don't drift.
  const ScreenPoint p = Project(1000, -3000);
  const MapPoint m = UnprojectPoint(View().current, static_cast<int16_t>(p.sx), static_cast<int16_t>(p.sy));
  EXPECT_EQ(m.x, 996);
  EXPECT_EQ(m.y, -3000);
  const ScreenPoint again = Project(m.x, m.y);
  EXPECT_EQ(again.sx, p.sx);
  EXPECT_EQ(again.sy, p.sy);
}

TEST(TransformTest, EveryStoredValueProjectsWithin16Bits) {
  for (const LevelTableRow& row : LevelTable) {
    SelectLevel(View().current, row.levelCode);
    int32_t widest = 0;
    // The counter is 32 bits wide because an int16_t could never exceed 32,767 and the loop would
    // not end. One value serves for both x and y, since each axis is projected on its own.
    for (int32_t v = -32768; v <= 32767; ++v) {
      const ScreenPoint p = Project(v, v);
      widest = std::max({widest, std::abs(p.sx), std::abs(p.sy)});
    }
    // A bound far below 32,767, so the casts of sx and sy to int16_t elsewhere in these tests lose
    // nothing for table views.
    EXPECT_LE(widest, 7243) << row.mapName;
  }
}

namespace {
constexpr int16_t kLowest = -32768;
constexpr int16_t kHighest = 32767;
// Stored values whose biased values (stored + 2,560, wrapped) are the 16-bit extremes.
constexpr int16_t kBiasedLowest = 30208;
constexpr int16_t kBiasedHighest = 30207;

// The view chosen for a level of these vertices, with or without a table view.
LevelView ViewFor(const std::vector<VertexSpec>& vertices, std::optional<LevelView> tableView) {
  // Each call starts from a reset level state. The WAD must be open and its lumps located before
  // the fit, which reads the vertices from it, and it is closed before the folder is destroyed on
  // return.
  ResetLevelState();
  TempFolder folder;
  WadBuilder wad;
  AddLevel(wad, "E1M1", {}, {{0, 1, 1}}, vertices);
  wad.WriteTo(folder);
  OpenWad(Level());
  LocateLevelLumps(Level(), "E1M1");
  FitViewToLevel(Level(), View(), tableView);
  CloseWadIfOpen();
  // The fitted view also stays in View().current, and callers rely on that when they use Project
  // or RoundTripMisses right after this call.
  return View().current;
}


// Two opposite corners are enough, as the fit depends on the extent of the vertices. Box(0, -3000,
// 6230, 4000) gives (0, -3000) and (6230, 1000).
std::vector<VertexSpec> Box(int16_t left, int16_t bottom, int32_t width, int32_t height) {
  return {{left, bottom}, {static_cast<int16_t>(left + width), static_cast<int16_t>(bottom + height)}};
}
}  // namespace

TEST(FitViewTest, LevelsTheTableViewDoesNotFrameAreFittedIntoTheFrame) {
  const LevelView e1m1 = LevelTable[0].view;
  // The frame is 624 by 448 pixels, and the expected scale is the smallest at which the extent
  // stays below that, up to 51: 623 units fit at scale 1, 624 need 2, and 6,230 need 10 because
  // 6,230 / 9 is 692. The stored 16-bit extremes need only scale 1: biased they are -30,208 and
  // -30,209, one unit apart.
  struct Case {
    const char* what;
    std::vector<VertexSpec> vertices;
    std::optional<LevelView> tableView;
    int16_t scale;
    bool centred;  // false: drawn against the screen's edge, see below
  } cases[] = {
      {"a level left of E1M1's view", Box(-9000, -3000, 6230, 4000), e1m1, 10, true},
      {"623 x 447 units: scale 1", Box(100, 100, 623, 447), std::nullopt, 1, true},
      {"624 units wide: scale 2", Box(100, 100, 624, 447), std::nullopt, 2, true},
      {"448 units high: scale 2", Box(100, 100, 623, 448), std::nullopt, 2, true},
      {"a level E1M1 would frame, without a table view", Box(1000, -3000, 80, 80), std::nullopt, 1, true},
      {"one vertex", {{500, -700}}, std::nullopt, 1, true},
      {"no vertex: the next lump's first four bytes are read", {}, std::nullopt, 1, true},
      {"the largest scale, just enough", Box(-20000, 0, 624 * 51 - 1, 0), std::nullopt, 51, true},
      {"huge: would need more than 51",
       {{kBiasedLowest, kBiasedLowest}, {kBiasedHighest, kBiasedHighest}}, e1m1, 51, true},
      {"the 16-bit extremes, stored", {{kLowest, kLowest}, {kHighest, kHighest}}, e1m1, 1, true},
      {"at the top right of the map's range", {{kBiasedHighest, kBiasedHighest}}, e1m1, 1, false},
      {"at the bottom left of the map's range", {{kBiasedLowest, kBiasedLowest}}, e1m1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelView view = ViewFor(c.vertices, c.tableView);
    EXPECT_EQ(view.scale, c.scale);
    // A level without vertices is checked as if it had one at (0, 0), the position the four bytes
    // read in its place are expected to give.
    std::vector<VertexSpec> vertices = c.vertices.empty() ? std::vector<VertexSpec>{{0, 0}} : c.vertices;
    // The bounds start inside out, so the first vertex on the screen replaces all four.
    int32_t left = 640, right = -1, top = 480, bottom = -1;
    for (const VertexSpec& v : vertices) {
      const ScreenPoint p = Project(v.x, v.y);
      left = std::min(left, p.sx);
      right = std::max(right, p.sx);
      top = std::min(top, p.sy);
      bottom = std::max(bottom, p.sy);
    }
    // At 51 the scale can grow no further and a level may overflow the frame, as the biased
    // extremes do with 65,535 / 51 = 1,285 pixels. There only the centring is checked: left +
    // right near 2 * 320 and top + bottom near 2 * 248.
    if (c.scale < 51 && c.centred) {
      // The frame x 8..631, y 24..471, give or take a pixel of rounding.
      EXPECT_GE(left, 7);
      EXPECT_LE(right, 632);
      EXPECT_GE(top, 23);
      EXPECT_LE(bottom, 472);
      EXPECT_LE(std::abs(left + right - 640), 2) << left << ".." << right;
      EXPECT_LE(std::abs(top + bottom - 496), 2) << top << ".." << bottom;
    } else if (c.centred) {
      EXPECT_LE(std::abs(left + right - 640), 2) << left << ".." << right;
      EXPECT_LE(std::abs(top + bottom - 496), 2) << top << ".." << bottom;
    } else {
      // Centred, the screen would reach past the 16-bit range: the level is
      // drawn on the screen, against its edge, so every pixel still maps back.
      EXPECT_TRUE(left >= 0 && right <= 639 && top >= 0 && bottom <= 479) << left << "," << top;
    }
    EXPECT_EQ(RoundTripMisses(), 0);
  }
}

TEST(FitViewTest, AWorkedExampleOfTheFormulas) {
  // Biased x 2,560..8,790 and y -440..3,560: scale 10, the centre (5,675, 1,560) at (320, 248).
  const LevelView view = ViewFor(Box(0, -3000, 6230, 4000), std::nullopt);
  EXPECT_EQ(view.scale, 10);
  // The offset puts the biased centre on column 320: 320 * 10 - 5,675 = -2,475. The y offset adds
  // the centre instead, 248 * 10 + 1,560 = 4,040, because map y grows upwards and screen y
  // downwards.
  EXPECT_EQ(view.xOffset, 3200 - 5675);
  EXPECT_EQ(view.yOffset, 2480 + 1560);
  EXPECT_EQ(Project(0 + 3115, -3000 + 2000).sx, 320);
  EXPECT_EQ(Project(0 + 3115, -3000 + 2000).sy, 248);
}

TEST(FitViewTest, EveryTableRowIsKeptOnALevelItFramesAndOnlyThen) {
  for (const LevelTableRow& row : LevelTable) {
    SCOPED_TRACE(row.mapName);
    // Vertices at the four corners of the screen under the row's view.
    const auto stored = [&](int16_t px, int16_t py) {
      // Set anew on every call, because ViewFor replaces the global view between the corners and
      // the outside points.
      View().current = row.view;
      const MapPoint m = UnprojectPoint(View().current, px, py);
      return VertexSpec{static_cast<int16_t>(m.x), static_cast<int16_t>(m.y)};
    };
    std::vector<VertexSpec> corners = {stored(0, 0), stored(639, 0), stored(0, 479), stored(639, 479)};
    const LevelView kept = ViewFor(corners, row.view);
    EXPECT_EQ(kept.scale, row.view.scale);
    EXPECT_EQ(kept.xOffset, row.view.xOffset);
    EXPECT_EQ(kept.yOffset, row.view.yOffset);
    // One pixel beyond each side of the screen. A single such vertex must be enough to give up the
    // table's view.
    for (const VertexSpec& outside : {stored(-1, 100), stored(640, 100), stored(100, -1), stored(100, 480)}) {
      std::vector<VertexSpec> vertices = corners;
      vertices.push_back(outside);
      const LevelView fitted = ViewFor(vertices, row.view);
      // All three fields are compared together, since a fitted view may share one of them with the
      // row by chance.
      EXPECT_FALSE(fitted.scale == row.view.scale && fitted.xOffset == row.view.xOffset &&
                   fitted.yOffset == row.view.yOffset)
          << "a vertex off the screen keeps the table's view";
    }
  }
}

// Direction -1 zooms in, to fewer map units per pixel, and 1 zooms out. The opening scale is an
// extra step between the fixed ones: opened at 7, zooming in from 8 gives 7 rather than 6; opened
// at 26, zooming out from 24 gives 26 rather than 32. At 1 and 51 the scale stays put.
TEST(ZoomTest, TheStepsRunFrom1To51AndTakeInTheOpeningScale) {
  struct Case {
    int16_t scale, opening;
    int16_t in, out;
  } cases[] = {
      {1, 8, 1, 2},    {2, 8, 1, 3},     {8, 8, 6, 12},   {32, 8, 24, 51}, {51, 8, 32, 51},
      {7, 7, 6, 8},    {8, 7, 7, 12},    {6, 7, 4, 7},    {26, 26, 24, 32}, {24, 26, 16, 26},
      {32, 26, 26, 51}, {51, 51, 32, 51}, {1, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " opened at " + std::to_string(c.opening));
    EXPECT_EQ(NextZoomScale(c.scale, -1, c.opening), c.in);
    EXPECT_EQ(NextZoomScale(c.scale, 1, c.opening), c.out);
  }
}

TEST(ZoomTest, EveryViewOfZoomAndPanMapsEveryPixelToAStorablePositionAndBack) {
  const LevelView e1m1 = LevelTable[0].view;
  // Pans far past either 16-bit edge: the view stops where the first or last pixel reaches it.
  const int32_t far = 100000;
  // For E1M1 at 51 about (0, 0), the old cell's centre is biased (1,560, 980). Keeping it centred
  // needs xOffset = 25 - 1,560 = -1,535, but column 639 would then show 32,589 + 1,535 = 34,124,
  // so xOffset stops at 32,589 - 32,767 = -178. The y offset has room and becomes 980 + 25.
  struct Case {
    const char* what;
    LevelView view;
    LevelView expected;
  } cases[] = {
      // The map point at the centre of pixel (320, 240), biased (4,120, -940), stays there.
      {"E1M1 at scale 1 about (320, 240)", ZoomedAbout(e1m1, 320, 240, 1), {1, 320 - 4120, -940 + 240}},
      // Centred on (0, 0) the last column would pass 32,767: the view stops at the edge.
      {"E1M1 at 51 about (0, 0)", ZoomedAbout(e1m1, 0, 0, 51), {51, 639 * 51 - 32767, 980 + 25}},
      {"scale 1 panned past the left and top edges", PannedBy({1, 0, 0}, -far, -far), {1, 32768, 32767}},
      {"scale 1 panned past the right and bottom edges", PannedBy({1, 0, 0}, far, far), {1, 639 - 32767, 479 - 32768}},
      {"scale 51 panned past the left and top edges", PannedBy({51, 0, 0}, -far, -far), {51, 32768, 32767}},
      {"scale 51 panned past the right and bottom edges", PannedBy({51, 0, 0}, far, far),
       {51, 639 * 51 - 32767, 479 * 51 - 32768}},
      {"a quarter of the window right and down", PannedBy(e1m1, 160, 120), {8, -1556 - 1280, 984 - 960}},
      // The corner pixel holds biased (32,767, -32,768), which stays under it.
      {"zoomed out from the bottom-right corner of the map's range", ZoomedAbout({1, 639 - 32767, 479 - 32768}, 639, 479, 51),
       {51, 639 * 51 + 25 - 32767, -32768 + 479 * 51 + 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.view.scale, c.expected.scale);
    EXPECT_EQ(c.view.xOffset, c.expected.xOffset);
    EXPECT_EQ(c.view.yOffset, c.expected.yOffset);
    // Views stopped at an edge are where wrapping would show first, so each one gets the full
    // round trip as well.
    View().current = c.view;
    EXPECT_EQ(RoundTripMisses(), 0);
  }
}

TEST(ZoomTest, TheMapPointUnderThePointerStaysUnderIt) {
  const LevelView e1m1 = LevelTable[0].view;
  for (const auto& [px, py] : {std::pair{0, 0}, {250, 178}, {639, 479}, {17, 401}}) {
    SCOPED_TRACE(std::to_string(px) + "," + std::to_string(py));
    LevelView view = e1m1;
    View().current = view;
    // The centre of the pointer's cell of 8 x 8 map units.
    const MapPoint corner = UnprojectPoint(View().current, static_cast<int16_t>(px), static_cast<int16_t>(py));
    // UnprojectPoint gives the left and top edge of the cell, so its centre lies 4 units right and
    // 4 units down, which is a smaller y. For (250, 178) that is (1000, -3004).
    const MapPoint before{corner.x + 4, corner.y - 4};
    for (int16_t scale : {6, 4, 3, 2, 1, 2, 3, 4, 6, 8, 12, 16, 24, 8}) {
      // Each zoom starts from the view the last one produced, so a rounding error would add up
      // over the 14 steps. The list ends at the opening scale 8, where the offsets must match the
      // first view exactly.
      view = ZoomedAbout(view, static_cast<int16_t>(px), static_cast<int16_t>(py), scale);
      View().current = view;
      const ScreenPoint p = Project(before.x, before.y);
      EXPECT_EQ(p.sx, px) << "scale " << scale;
      EXPECT_EQ(p.sy, py) << "scale " << scale;
    }
    EXPECT_EQ(view.xOffset, e1m1.xOffset) << "in and out again is the view it started from";
    EXPECT_EQ(view.yOffset, e1m1.yOffset);
  }
}

TEST(ZoomTest, AtScale1ADropIsTheExactMapUnit) {
  View().current = ZoomedAbout(LevelTable[0].view, 250, 178, 1);
  // Neighbouring units must stay apart here. At scale 8, x = 1,000, 1,001 and 1,003 all fall in
  // column 250 and would come back as 996.
  for (const auto& [x, y] : {std::pair{1000, -3000}, {1001, -3000}, {1003, -2997}}) {
    const ScreenPoint p = Project(x, y);
    const MapPoint m = UnprojectPoint(View().current, static_cast<int16_t>(p.sx), static_cast<int16_t>(p.sy));
    EXPECT_EQ(m.x, x);
    EXPECT_EQ(m.y, y);
  }
}
