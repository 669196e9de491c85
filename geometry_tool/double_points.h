#pragma once

// The points of a mesh built straight from doubles, in the kernel with inexact constructions: its
// predicates are exact too, and far faster than on lazy exact points.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <optional>
#include <vector>

#include "boolean_engine.h"

namespace qx::geometry {

using FastKernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// Indexed by vertex index; empty when some coordinate is not a double (a constructed point).
std::optional<std::vector<FastKernel::Point_3>> doublePoints(const WorkingMesh& mesh);

}  // namespace qx::geometry
