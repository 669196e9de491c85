/*
 * Copies a mesh's lazy exact points into the fast kernel, giving up at the first coordinate whose
 * interval approximation is wider than a single double.
 */
#include "double_points.h"

namespace qx::geometry {

std::optional<std::vector<FastKernel::Point_3>> doublePoints(const WorkingMesh& mesh) {
  // num_vertices counts removed vertices too, so every live index fits.
  std::vector<FastKernel::Point_3> points(mesh.num_vertices());
  for (const auto v : mesh.vertices()) {
    const auto& approx = CGAL::approx(mesh.point(v));
    double xyz[3];
    for (int axis = 0; axis < 3; ++axis) {
      const CGAL::Interval_nt<false>& bounds = approx.cartesian(axis);
      if (bounds.inf() != bounds.sup()) return std::nullopt;
      xyz[axis] = bounds.inf();
    }
    points[v.idx()] = FastKernel::Point_3(xyz[0], xyz[1], xyz[2]);
  }
  return points;
}

}  // namespace qx::geometry
