#include "mapview/draw.h"

#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "format/byte_order.h"
#include "wad/records.h"
#include "wad/wad_file.h"

VertexTables ProjectedVertices;
int16_t maxColor;

namespace {
void LoadVertices(LevelFile& level) {
  ForEachLevelVertex(level, [](int32_t n, const VertexRecord& v) {
    const ScreenPoint point = ProjectPoint(v.xLow, v.xHigh, v.yLow, v.yHigh);
    ProjectedVertices.screenX[n] = point.sx;
    ProjectedVertices.screenY[n] = point.sy;
    ProjectedVertices.count = n + 1;
  });
}

void DrawLinedefs(LevelFile& level) {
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
    if (s < ProjectedVertices.count && e < ProjectedVertices.count) {
      Line(ProjectedVertices.screenX[s], ProjectedVertices.screenY[s], ProjectedVertices.screenX[e],
           ProjectedVertices.screenY[e]);
    }
    int32_t position = 0;
    CheckIo(FilePosition(level.file, position));
    if (position > lastRecordStart) break;
  }
}
}  // namespace

void DrawLevel(LevelFile& level) {
  maxColor = GetMaxColor();
  LoadVertices(level);
  DrawLinedefs(level);
}

// Whole 32-bit points: in a zoomed-in view a far thing's low 16 bits could name a pixel on the screen.
void DrawCross(int32_t x, int32_t y, int16_t color) {
  PutPixel(x - 1, y, color);
  PutPixel(x + 1, y, color);
  PutPixel(x, y + 1, color);
  PutPixel(x, y - 1, color);
}

void DrawThings(LevelFile& level, int16_t leftOut) {
  ReadThingsBefore(level, 1);
  for (int32_t i = 1; i <= level.thingCount; ++i) {
    const ThingRecord thing = ReadThing(level);
    if (i == leftOut || !ShownInSkillView(thing, currentSkillView)) continue;
    const ScreenPoint point = ProjectPoint(thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
    DrawCross(point.sx, point.sy, maxColor);
  }
}

void RedrawLevel(LevelFile& level, int16_t leftOut) {
  ClearDevice();
  DrawLevel(level);
  DrawThings(level, leftOut);
}
