/*
 * Builds closed solids as point and index arrays and joins two meshes into one. Triangles name
 * points by position, so the order in which points are appended must not change. Joining merges no
 * points, so overlapping inputs stay separate shells.
 */
#include "sample_meshes.h"

#include <cmath>

namespace qx::geometry {

FlatMesh cube(std::array<double, 3> minCorner, double size) {
  FlatMesh mesh;
  // Vertex i has coordinate bits (x, y, z) = (i & 1, i & 2, i & 4).
  for (uint32_t i = 0; i < 8; ++i) {
    mesh.points.push_back(minCorner[0] + ((i & 1) ? size : 0.0));
    mesh.points.push_back(minCorner[1] + ((i & 2) ? size : 0.0));
    mesh.points.push_back(minCorner[2] + ((i & 4) ? size : 0.0));
  }
  // Counter-clockwise from outside: 0, 4, 6 runs up z, then along y, so its normal points to -x.
  mesh.triangles = {0, 4, 6, 0, 6, 2,   // -x
                    1, 3, 7, 1, 7, 5,   // +x
                    0, 1, 5, 0, 5, 4,   // -y
                    2, 6, 7, 2, 7, 3,   // +y
                    0, 2, 3, 0, 3, 1,   // -z
                    4, 5, 7, 4, 7, 6};  // +z
  return mesh;
}

// Needs at least 2 rings, since rings - 1 is unsigned, and 3 segments to enclose a volume.
FlatMesh uvSphere(std::array<double, 3> center, double radius, uint32_t rings, uint32_t segments) {
  const double pi = std::acos(-1.0);
  FlatMesh mesh;
  mesh.points.reserve(3 * (std::size_t(rings - 1) * segments + 2));
  mesh.triangles.reserve(6 * std::size_t(segments) * (rings - 1));
  auto addPoint = [&](double x, double y, double z) {
    mesh.points.insert(mesh.points.end(), {center[0] + radius * x, center[1] + radius * y, center[2] + radius * z});
  };
  addPoint(0, 0, 1);  // north pole, vertex 0
  for (uint32_t r = 1; r < rings; ++r) {
    const double theta = pi * r / rings;
    for (uint32_t s = 0; s < segments; ++s) {
      const double phi = 2 * pi * s / segments;
      addPoint(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    }
  }
  // 64 rings of 128 segments put it at 1 + 63 * 128 = 8065.
  const uint32_t south = 1 + (rings - 1) * segments;
  addPoint(0, 0, -1);
  // The modulo closes the seam: s = segments returns to the ring's first vertex.
  auto ringVertex = [&](uint32_t r, uint32_t s) { return 1 + (r - 1) * segments + s % segments; };
  auto addTriangle = [&](uint32_t a, uint32_t b, uint32_t c) { mesh.triangles.insert(mesh.triangles.end(), {a, b, c}); };
  for (uint32_t s = 0; s < segments; ++s) {
    addTriangle(0, ringVertex(1, s), ringVertex(1, s + 1));
    for (uint32_t r = 1; r + 1 < rings; ++r) {
      addTriangle(ringVertex(r, s), ringVertex(r + 1, s), ringVertex(r + 1, s + 1));
      addTriangle(ringVertex(r, s), ringVertex(r + 1, s + 1), ringVertex(r, s + 1));
    }
    // Takes s + 1 before s, the reverse of the top fan, to face outward too.
    addTriangle(south, ringVertex(rings - 1, s + 1), ringVertex(rings - 1, s));
  }
  return mesh;
}

FlatMesh concatenated(const FlatMesh& first, const FlatMesh& second) {
  FlatMesh mesh = first;
  mesh.points.insert(mesh.points.end(), second.points.begin(), second.points.end());
  // Shifts by first's count, as mesh has already grown: after 8 points, index 0 becomes 8.
  for (uint32_t index : second.triangles) mesh.triangles.push_back(index + first.pointCount());
  return mesh;
}

}  // namespace qx::geometry
