#pragma once

// Triangle meshes as plain arrays: what the driver reads mesh files into before they become
// records.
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

}  // namespace qx::geometry
