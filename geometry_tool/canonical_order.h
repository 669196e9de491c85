#pragma once

// One numbering of a triangle mesh fixed by its geometry alone, so that the same result always
// comes out as the same bytes, whatever order the operation happened to build it in.
#include <cstdint>

namespace qx::geometry {

// Renumbers in place: vertices sorted by their coordinates (x, then y, then z; vertices in one
// point by the points of the triangles around them), every triangle rotated so that its smallest
// vertex index comes first (its orientation kept), triangles sorted by their three indices.
void putInCanonicalOrder(double* points, uint32_t pointCount, uint32_t* triangles, uint32_t triangleCount);

}  // namespace qx::geometry
