#include "mapview/draw.h"

#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "format/byte_order.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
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
  for (;;) {
    const LinedefRecord linedef = ReadLinedef(level);
    const uint8_t* bytes = linedef.bytes;
    SetColor(bytes[4]);
    const uint16_t s = UnsignedWordOf(bytes[0], bytes[1]);
    const uint16_t e = UnsignedWordOf(bytes[2], bytes[3]);
    // A line to a vertex the lump does not hold would run to a made-up point.
    if (s < projected.count && e < projected.count) {
      Line(projected.screenX[s], projected.screenY[s], projected.screenX[e], projected.screenY[e]);
    }
    int32_t position = 0;
    CheckIo(FilePosition(level.file, position));
    if (position > lastRecordStart) break;
  }
}
}  // namespace

void DrawLevel(LevelFile& level, MapView& view) {
  view.maxColor = GetMaxColor();
  LoadVertices(level, view);
  DrawLinedefs(level, view.projected);
}

// Whole 32-bit points: in a zoomed-in view a far thing's low 16 bits could name a pixel on the screen.
void DrawCross(int32_t x, int32_t y, int16_t color) {
  PutPixel(x - 1, y, color);
  PutPixel(x + 1, y, color);
  PutPixel(x, y + 1, color);
  PutPixel(x, y - 1, color);
}

void DrawThings(LevelFile& level, const MapView& view, int16_t leftOut) {
  ReadThingsBefore(level, 1);
  for (int32_t i = 1; i <= level.thingCount; ++i) {
    const ThingRecord thing = ReadThing(level);
    if (i == leftOut || !ShownInSkillView(thing, view.skill)) continue;
    const ScreenPoint point = ProjectPoint(view.current, thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
    DrawCross(point.sx, point.sy, view.maxColor);
  }
}

void RedrawLevel(LevelFile& level, MapView& view, int16_t leftOut) {
  ClearDevice();
  DrawLevel(level, view);
  DrawThings(level, view, leftOut);
}
