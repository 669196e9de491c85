#include "degeneracies.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "double_points.h"

namespace qx::geometry {

namespace {

using Vertex = WorkingMesh::Vertex_index;

// The checks read points through `pointOf` (vertex to point), so that a mesh of doubles is checked in
// the fast kernel and any other in the exact one.
template <typename PointOf>
bool hasZeroLengthEdge(const WorkingMesh& mesh, const PointOf& pointOf) {
  for (const auto e : mesh.edges()) {
    if (pointOf(mesh.vertex(e, 0)) == pointOf(mesh.vertex(e, 1))) return true;
  }
  return false;
}

std::array<Vertex, 3> corners(const WorkingMesh& mesh, WorkingMesh::Face_index f) {
  const auto h = mesh.halfedge(f);
  return {mesh.target(h), mesh.target(mesh.next(h)), mesh.source(h)};
}

template <typename PointOf>
bool hasZeroAreaTriangle(const WorkingMesh& mesh, const PointOf& pointOf) {
  for (const auto f : mesh.faces()) {
    const auto [p, q, r] = corners(mesh, f);
    if (CGAL::collinear(pointOf(p), pointOf(q), pointOf(r))) return true;
  }
  return false;
}

// Vertices that share their point with another vertex, flagged by vertex index.
template <typename PointOf>
std::vector<bool> sharedPoints(const WorkingMesh& mesh, const PointOf& pointOf, std::vector<uint32_t>& rank) {
  using Point = std::decay_t<decltype(pointOf(Vertex()))>;
  std::vector<std::pair<Point, Vertex>> sorted;
  sorted.reserve(mesh.number_of_vertices());
  for (const auto v : mesh.vertices()) sorted.emplace_back(pointOf(v), v);
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return CGAL::compare_xyz(a.first, b.first) == CGAL::SMALLER;
  });
  std::vector<bool> shared(mesh.num_vertices(), false);
  rank.assign(mesh.num_vertices(), 0);
  uint32_t next = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0 && sorted[i - 1].first == sorted[i].first) {
      shared[sorted[i - 1].second] = shared[sorted[i].second] = true;
    } else if (i > 0) {
      ++next;
    }
    rank[sorted[i].second] = next;
  }
  return shared;
}

// Two triangles on the same three points, whatever their orientation. Only triangles with a
// corner in a shared point can lie on a triangle of other vertices; two on the same three
// vertices close a shell of their own, glued along all three edges.
template <typename PointOf>
bool hasCoincidentTriangles(const WorkingMesh& mesh, const PointOf& pointOf) {
  for (const auto f : mesh.faces()) {
    const auto h = mesh.halfedge(f);
    const auto glued = mesh.face(mesh.opposite(h));
    if (glued == mesh.face(mesh.opposite(mesh.next(h))) && glued == mesh.face(mesh.opposite(mesh.prev(h)))) {
      return true;
    }
  }
  std::vector<uint32_t> rank;
  const std::vector<bool> shared = sharedPoints(mesh, pointOf, rank);
  std::vector<std::array<uint32_t, 3>> keys;
  for (const auto f : mesh.faces()) {
    const auto [p, q, r] = corners(mesh, f);
    if (!shared[p] && !shared[q] && !shared[r]) continue;
    std::array<uint32_t, 3> key = {rank[p], rank[q], rank[r]};
    std::sort(key.begin(), key.end());
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

template <typename PointOf>
std::string firstDegeneracy(const WorkingMesh& mesh, const PointOf& pointOf) {
  if (hasZeroLengthEdge(mesh, pointOf)) return "has an edge of zero length";
  if (hasZeroAreaTriangle(mesh, pointOf)) return "has a triangle of zero area";
  if (hasCoincidentTriangles(mesh, pointOf)) return "has triangles that lie on one another";
  return {};
}

}  // namespace

std::string degeneracyDefect(const WorkingMesh& mesh) {
  if (const auto points = doublePoints(mesh)) {
    return firstDegeneracy(mesh, [&points](Vertex v) -> const FastKernel::Point_3& { return (*points)[v]; });
  }
  return firstDegeneracy(mesh, [&mesh](Vertex v) -> const WorkingMesh::Point& { return mesh.point(v); });
}

}  // namespace qx::geometry
