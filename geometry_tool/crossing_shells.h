#pragma once

// Shells of one operand that cross each other, such as two overlapping closed meshes in one record.
// Corefinement notices a crossing only near the other operand; one far from it would come out as
// a result that crosses itself. A full self-intersection test of every operand costs a quarter of
// the union; this one costs next to nothing for an operand of one shell.
#include "boolean_engine.h"

namespace qx::geometry {

// Whether triangles of two different connected pieces of `mesh` meet. Only for a mesh of doubles
// (doublePoints); false for any other.
bool hasCrossingShells(const WorkingMesh& mesh);

}  // namespace qx::geometry
