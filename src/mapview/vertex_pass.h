// The one walk over the level's vertices, shared by the view decision and the drawing.
#pragma once

#include <cstdint>
#include <functional>

// A vertex number is 16 bits, so a level has at most this many vertices.
constexpr int32_t kMostVertices = 65536;

// Seeks WadFile to vertexes.start of LevelLumps, then ReadVertex and visit(vertex
// number) with the vertex in ThingBuffer: at least once, at most kMostVertices
// times, until the position reaches vertexes.end.
void ForEachLevelVertex(const std::function<void(int32_t)>& visit);
