/*
 * Paints the level into the frame and keeps a copy to repaint from. DrawLevel projects the
 * vertices into view.projected and draws the linedefs between those points; DrawThings puts the
 * marks or pictures on top; KeepMapLayer then copies the frame to view.mapLayer. That copy has to
 * be taken before a label is drawn, since RestoreMapArea erases labels by putting the layer's
 * pixels back. A cross changed later goes through DrawMapCross, which updates both.
 */
#include "mapview/draw.h"

#include <algorithm>
#include <cstring>

#include "mapview/skill_view.h"
#include "mapview/thing_kinds.h"
#include "mapview/thing_pictures.h"
#include "mapview/view.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "format/byte_order.h"
#include "wad/level_things.h"
#include "wad/records.h"
#include "wad/wad_file.h"

// Flags 0x14 give colour 4; flags 0x10 give 0, which is Black, and so become DarkGray.
int16_t LineColor(uint8_t flagsLow) {
  const int16_t color = flagsLow & 15;
  return color == Black ? DarkGray : color;
}

namespace {
// Refills the table in place; count follows the last index written and is the bound DrawLinedefs
// tests vertex numbers against.
void LoadVertices(LevelFile& level, MapView& view) {
  VertexTables& projected = view.projected;
  ForEachLevelVertex(level, [&](int32_t n, const VertexRecord& v) {
    const ScreenPoint point = ProjectPoint(view.current, v.xLow, v.xHigh, v.yLow, v.yHigh);
    projected.screenX[n] = point.sx;
    projected.screenY[n] = point.sy;
    projected.count = n + 1;
  });
}

void DrawLinedefs(LevelFile& level, const VertexTables& projected) {
  CheckIo(FileSeek(level.file, level.lumps.linedefs.start, SpanBytes(level.lumps.linedefs)));
  // Widened so that an end near the lowest 32-bit value cannot overflow.
  const int64_t lastRecordStart = int64_t{level.lumps.linedefs.end} - kLinedefBytes;
  LinedefRecord linedef;
  for (;;) {
    ReadLinedef(level, linedef);
    const uint8_t* bytes = linedef.bytes;
    SetColor(LineColor(bytes[4]));
    // Vertex numbers are read unsigned, so one above 32767 stays a large index instead of turning
    // negative and passing the test against count.
    const uint16_t s = UnsignedWordOf(bytes[0], bytes[1]);
    const uint16_t e = UnsignedWordOf(bytes[2], bytes[3]);
    // A line to a vertex the lump does not hold would run to a made-up point.
    if (s < projected.count && e < projected.count) {
      Line(projected.screenX[s], projected.screenY[s], projected.screenX[e], projected.screenY[e]);
    }
    // Reading a record moves the file position. Once fewer than kLinedefBytes remain the loop
    // ends, so a cut record at the lump's end is not read.
    int32_t position = 0;
    CheckIo(FilePosition(level.file, position));
    if (position > lastRecordStart) break;
  }
}

// A cross's pixels from its centre: left, right, below, above.
constexpr int32_t kCrossSteps[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};

}  // namespace

// Whole 32-bit points: in a zoomed-in view a far thing's low 16 bits could name a pixel on the screen.
void DrawCross(int32_t x, int32_t y, int16_t color) {
  for (const auto& [dx, dy] : kCrossSteps) PutPixel(x + dx, y + dy, color);
}

void DrawLevel(LevelFile& level, MapView& view) {
  view.maxColor = GetMaxColor();
  LoadVertices(level, view);
  DrawLinedefs(level, view.projected);
}

ScreenPoint FacingPixel(ScreenPoint centre, int16_t angle) {
  static constexpr int8_t kSteps[8][2] = {{2, 0}, {2, -2}, {0, -2}, {-2, -2}, {-2, 0}, {-2, 2}, {0, 2}, {2, 2}};
  // Brings a negative angle into 0 to 359: -90 becomes 270, then step (270 + 22) / 45 = 6, the
  // pixel two rows below. The last % 8 takes 350 degrees, which gives 8, back to 0, east.
  const int32_t degrees = (angle % 360 + 360) % 360;
  const int32_t step = (degrees + 22) / 45 % 8;
  return {centre.sx + kSteps[step][0], centre.sy + kSteps[step][1]};
}

void DrawThings(LevelFile& level, const MapView& view, const ThingNumbers& leftOut, const ThingNumbers& selected) {
  ForEachThing(level, [&](const Thing& thing) {
    if (!ShownInSkillView(thing, view.skill)) return;
    if (!leftOut.empty() && leftOut.count(thing.number) != 0) return;
    const ScreenPoint point = ProjectThing(view.current, thing.x, thing.y);
    const bool isSelected = !selected.empty() && selected.count(thing.number) != 0;
    if (isSelected && !view.detail) {
      DrawCross(point.sx, point.sy, kSelectedColor);
      return;
    }
    if (!view.detail) {
      DrawCross(point.sx, point.sy, view.maxColor);
      return;
    }
    // A selected thing keeps its cross, in the selection's colour, so that the selection shows.
    if (!isSelected && view.pictures != nullptr && DrawThingPicture(*view.pictures, thing, point, view.current.scale)) {
      return;
    }
    const int16_t color = isSelected ? kSelectedColor : KindColor(KindOfType(static_cast<uint16_t>(thing.type)));
    DrawCross(point.sx, point.sy, color);
    const ScreenPoint facing = FacingPixel(point, static_cast<int16_t>(thing.angle));
    PutPixel(facing.sx, facing.sy, color);
  }, ThingsWalk::WithReserved);
}

// DrawLevel goes before DrawThings because it sets the maxColor that plain crosses use, and so
// that marks lie over the lines.
void RedrawLevel(LevelFile& level, MapView& view, const ThingNumbers& leftOut, const ThingNumbers& selected) {
  ClearDevice();
  DrawLevel(level, view);
  DrawThings(level, view, leftOut, selected);
  KeepMapLayer(view);
}

void KeepMapLayer(MapView& view) { std::memcpy(view.mapLayer, Frame, sizeof view.mapLayer); }

void DrawMapCross(MapView& view, int32_t x, int32_t y, int16_t color) {
  DrawCross(x, y, color);
  for (const auto& [dx, dy] : kCrossSteps) {
    const int32_t px = x + dx, py = y + dy;
    // Each pixel is tested by itself: a cross centred on column 0 has its left pixel at -1, which
    // would write outside the row, while its other three still count.
    if (px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight) view.mapLayer[py][px] = color & 15;
  }
}

void RestoreMapArea(const MapView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The corners may come in either order. An area wholly off the screen leaves an empty range, as
  // columns 650 to 700 give left 650 and right 639, and nothing is drawn.
  const int32_t left = std::max(0, std::min(x1, x2)), right = std::min(kScreenWidth - 1, std::max(x1, x2));
  const int32_t top = std::max(0, std::min(y1, y2)), bottom = std::min(kScreenHeight - 1, std::max(y1, y2));
  for (int32_t y = top; y <= bottom; ++y) {
    for (int32_t x = left; x <= right; ++x) {
      const uint8_t kept = view.mapLayer[y][x];
      if (GetPixel(x, y) != kept) PutPixel(x, y, kept);
    }
  }
}
