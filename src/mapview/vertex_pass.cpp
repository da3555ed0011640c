#include "mapview/vertex_pass.h"

#include "platform/binfile.h"
#include "platform/process.h"
#include "wad/records.h"
#include "wad/wad_file.h"

void ForEachLevelVertex(const std::function<void(int32_t)>& visit) {
  CheckIo(FileSeek(WadFile, LevelLumps.vertexes.start, SpanBytes(LevelLumps.vertexes)));
  for (int32_t n = 0;;) {
    ReadVertex();
    visit(n);
    ++n;
    if (n == kMostVertices) break;
    int32_t position = 0;
    CheckIo(FilePosition(WadFile, position));
    if (position >= LevelLumps.vertexes.end) break;
  }
}
