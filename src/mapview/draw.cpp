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
void LoadVertices() {
  ForEachLevelVertex([](int32_t n) {
    const ScreenPoint point = ProjectPoint(ThingBuffer.xLow, ThingBuffer.xHigh, ThingBuffer.yLow, ThingBuffer.yHigh);
    ProjectedVertices.screenX[n] = point.sx;
    ProjectedVertices.screenY[n] = point.sy;
    ProjectedVertices.count = n + 1;
  });
}

void DrawLinedefs() {
  CheckIo(FileSeek(WadFile, LevelLumps.linedefs.start, SpanBytes(LevelLumps.linedefs)));
  // Widened so that an end near the lowest 32-bit value cannot overflow.
  const int64_t lastRecordStart = int64_t{LevelLumps.linedefs.end} - kLinedefBytes;
  for (;;) {
    ReadLinedef();
    const uint8_t* bytes = LinedefBuffer.bytes;
    SetColor(bytes[4]);
    const uint16_t s = UnsignedWordOf(bytes[0], bytes[1]);
    const uint16_t e = UnsignedWordOf(bytes[2], bytes[3]);
    // A line to a vertex the lump does not hold would run to a made-up point.
    if (s < ProjectedVertices.count && e < ProjectedVertices.count) {
      Line(ProjectedVertices.screenX[s], ProjectedVertices.screenY[s], ProjectedVertices.screenX[e],
           ProjectedVertices.screenY[e]);
    }
    int32_t position = 0;
    CheckIo(FilePosition(WadFile, position));
    if (position > lastRecordStart) break;
  }
}
}  // namespace

void DrawLevel() {
  maxColor = GetMaxColor();
  LoadVertices();
  DrawLinedefs();
}

// Whole 32-bit points: in a zoomed-in view a far thing's low 16 bits could name a pixel on the screen.
void DrawCross(int32_t x, int32_t y, int16_t color) {
  PutPixel(x - 1, y, color);
  PutPixel(x + 1, y, color);
  PutPixel(x, y + 1, color);
  PutPixel(x, y - 1, color);
}

void DrawThings(int16_t leftOut) {
  ReadThingsBefore(1);
  for (int32_t i = 1; i <= thingCount; ++i) {
    ReadThing();
    if (i == leftOut || !ShownInSkillView(ThingBuffer, currentSkillView)) continue;
    const ScreenPoint point = ProjectPoint(ThingBuffer.xLow, ThingBuffer.xHigh, ThingBuffer.yLow, ThingBuffer.yHigh);
    DrawCross(point.sx, point.sy, maxColor);
  }
}

void RedrawLevel(int16_t leftOut) {
  ClearDevice();
  DrawLevel();
  DrawThings(leftOut);
}
