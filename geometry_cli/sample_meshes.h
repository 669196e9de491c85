#pragma once

// Sample meshes built in code, for the driver's sample generator, the tests and the benchmarks.
#include <array>
#include <cstdint>

#include "flat_mesh.h"

namespace qx::geometry {

// Axis-aligned cube with outward-facing triangles.
FlatMesh cube(std::array<double, 3> minCorner, double size);

// Closed UV sphere with outward-facing triangles: 2 * segments * (rings - 1) triangles.
FlatMesh uvSphere(std::array<double, 3> center, double radius, uint32_t rings, uint32_t segments);

// Both meshes in one, the second's indices shifted.
FlatMesh concatenated(const FlatMesh& first, const FlatMesh& second);

}  // namespace qx::geometry
