// The one walk over the level's vertices, shared by the view decision and the drawing.
#pragma once

#include <cstdint>
#include <functional>

#include "wad/records.h"

// A vertex number is 16 bits, so a level has at most this many vertices.
constexpr int32_t kMostVertices = 65536;

// Seeks the level's file to its vertexes.start, then ReadVertex and visit(vertex
// number, vertex): at least once, at most kMostVertices times, until the
// position reaches vertexes.end.
void ForEachLevelVertex(LevelFile& level, const std::function<void(int32_t, const VertexRecord&)>& visit);
