/*
 * Visits vertices in file order, testing for the end after each visit, so even an empty lump
 * yields one.
 */
#include "mapview/vertex_pass.h"

#include "platform/binfile.h"
#include "platform/process.h"
#include "wad/records.h"
#include "wad/wad_file.h"

void ForEachLevelVertex(LevelFile& level, const std::function<void(int32_t, const VertexRecord&)>& visit) {
  CheckIo(FileSeek(level.file, level.lumps.vertexes.start, SpanBytes(level.lumps.vertexes)));
  for (int32_t n = 0;;) {
    visit(n, ReadVertex(level));
    ++n;
    // Tested before the position, so no number passes 65535.
    if (n == kMostVertices) break;
    int32_t position = 0;
    CheckIo(FilePosition(level.file, position));
    if (position >= level.lumps.vertexes.end) break;
  }
}
