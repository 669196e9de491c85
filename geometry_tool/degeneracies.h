#pragma once

// Degenerate shapes that CGAL's volume and orientation tests cannot take: on some of them the
// volume test casts rays forever.
#include <string>

#include "boolean_engine.h"

namespace qx::geometry {

// Why `mesh` (a closed triangle mesh) is degenerate, or an empty string when it is not: an edge
// whose two ends lie in one point, a triangle whose corners lie on one line, or two triangles on
// the same three points (coincident shells, a face doubled).
std::string degeneracyDefect(const WorkingMesh& mesh);

}  // namespace qx::geometry
