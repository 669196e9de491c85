#include "crossing_shells.h"

#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/box_intersection_d.h>

#include <cstddef>
#include <vector>

#include "double_points.h"

namespace qx::geometry {

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using Box = CGAL::Box_intersection_d::Box_with_info_d<double, 3, std::size_t>;
using Face = WorkingMesh::Face_index;

FastKernel::Triangle_3 triangleOf(const WorkingMesh& mesh, const std::vector<FastKernel::Point_3>& points, Face f) {
  const auto h = mesh.halfedge(f);
  return {points[mesh.source(h)], points[mesh.target(h)], points[mesh.target(mesh.next(h))]};
}

struct Met {};  // ends the box search at the first meeting

// Whether every face can be reached from the first across edges: the common case, told apart far
// more cheaply than by labelling the components.
bool isOneShell(const WorkingMesh& mesh) {
  if (mesh.number_of_faces() == 0) return true;
  std::vector<bool> reached(mesh.num_faces(), false);
  std::vector<Face> todo = {*mesh.faces().begin()};
  reached[todo.back()] = true;
  std::size_t count = 1;
  while (!todo.empty()) {
    const Face f = todo.back();
    todo.pop_back();
    for (const auto h : CGAL::halfedges_around_face(mesh.halfedge(f), mesh)) {
      const Face neighbour = mesh.face(mesh.opposite(h));
      if (neighbour == WorkingMesh::null_face() || reached[neighbour]) continue;
      reached[neighbour] = true;
      ++count;
      todo.push_back(neighbour);
    }
  }
  return count == mesh.number_of_faces();
}

}  // namespace

bool hasCrossingShells(const WorkingMesh& mesh) {
  if (isOneShell(mesh)) return false;
  const auto doubles = doublePoints(mesh);
  if (!doubles) return false;
  const std::vector<FastKernel::Point_3>& points = *doubles;
  std::vector<std::size_t> shellOf(mesh.num_faces(), 0);
  const std::size_t shells = PMP::connected_components(mesh, CGAL::make_property_map(shellOf));
  if (shells < 2) return false;

  // Only shells whose bounding boxes meet another's can cross.
  std::vector<CGAL::Bbox_3> shellBounds(shells);
  for (const Face f : mesh.faces()) shellBounds[shellOf[f]] += triangleOf(mesh, points, f).bbox();
  std::vector<Box> shellBoxes;
  for (std::size_t s = 0; s < shells; ++s) shellBoxes.emplace_back(shellBounds[s], s);
  std::vector<bool> suspect(shells, false);
  CGAL::box_self_intersection_d(shellBoxes.begin(), shellBoxes.end(), [&suspect](const Box& a, const Box& b) {
    suspect[a.info()] = suspect[b.info()] = true;
  });

  std::vector<Box> faceBoxes;
  for (const Face f : mesh.faces()) {
    if (suspect[shellOf[f]]) faceBoxes.emplace_back(triangleOf(mesh, points, f).bbox(), std::size_t(f));
  }
  // Triangles of different shells share no vertex, so any contact between them is a crossing.
  try {
    CGAL::box_self_intersection_d(faceBoxes.begin(), faceBoxes.end(), [&](const Box& a, const Box& b) {
      const Face fa(static_cast<WorkingMesh::size_type>(a.info())), fb(static_cast<WorkingMesh::size_type>(b.info()));
      if (shellOf[fa] != shellOf[fb] &&
          CGAL::do_intersect(triangleOf(mesh, points, fa), triangleOf(mesh, points, fb))) {
        throw Met{};
      }
    });
  } catch (const Met&) {
    return true;
  }
  return false;
}

}  // namespace qx::geometry
