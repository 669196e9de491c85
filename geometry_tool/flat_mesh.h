#pragma once

// Triangle meshes as plain arrays, for sample data, tests and benchmarks. Not part of the library.
#include <array>
#include <cstdint>
#include <vector>

#include "mesh3_data.h"

namespace qx::geometry {

struct FlatMesh {
  std::vector<double> points;      // x y z per vertex
  std::vector<uint32_t> triangles;  // three vertex indices per triangle

  uint32_t pointCount() const { return uint32_t(points.size() / 3); }
  uint32_t triangleCount() const { return uint32_t(triangles.size() / 3); }
  // A record that reads this mesh's arrays (null arrays when empty).
  Mesh3Data record();
};

// Axis-aligned cube with outward-facing triangles.
FlatMesh cube(std::array<double, 3> minCorner, double size);

// Closed UV sphere with outward-facing triangles: 2 * segments * (rings - 1) triangles.
FlatMesh uvSphere(std::array<double, 3> center, double radius, uint32_t rings, uint32_t segments);

// Both meshes in one, the second's indices shifted.
FlatMesh concatenated(const FlatMesh& first, const FlatMesh& second);

}  // namespace qx::geometry
