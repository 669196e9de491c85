/*
 * Lends the mesh's arrays as a record, valid until they reallocate or die.
 */
#include "flat_mesh.h"

namespace qx::geometry {

Mesh3Data FlatMesh::record() {
  return Mesh3Data{pointCount(), triangleCount(), points.empty() ? nullptr : points.data(),
                   triangles.empty() ? nullptr : triangles.data()};
}

}  // namespace qx::geometry
