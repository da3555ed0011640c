#include "mapview/hit_test.h"

#include "mapview/view.h"
#include "platform/binfile.h"
#include "platform/process.h"
#include "wad/records.h"
#include "wad/wad_file.h"

int16_t FindThingAt(int16_t px, int16_t py) {
  CheckIo(FileSeek(WadFile, LevelLumps.things.start));
  for (int record = 1; record <= 4; ++record) {
    ReadThing();
  }
  if (thingCount < 1) return -1;
  for (int16_t i = 1; i <= thingCount; ++i) {
    ReadThing();
    const ScreenPoint point = ProjectPoint(ThingBuffer.xLow, ThingBuffer.xHigh, ThingBuffer.yLow, ThingBuffer.yHigh);
    if (int32_t{px} == point.sx && int32_t{py} == point.sy) return i;
    if (i == INT16_MAX) break;
  }
  return -1;
}
