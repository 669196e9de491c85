#pragma once

// Closedness and enclosed volume of triangle meshes given as flat arrays (three coordinates a
// point, three point indices a triangle), for the tests of every library.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace qx::test {

// Enclosed volume by the divergence theorem, in double precision; positive for a closed mesh
// whose triangles face outwards.
template <typename Coordinate, typename Index>
double enclosedVolume(const Coordinate* points, const Index* triangles, std::size_t triangleCount) {
  double sixfold = 0;
  for (std::size_t t = 0; t < triangleCount; ++t) {
    const Coordinate* p = points + 3 * static_cast<std::size_t>(triangles[3 * t]);
    const Coordinate* q = points + 3 * static_cast<std::size_t>(triangles[3 * t + 1]);
    const Coordinate* r = points + 3 * static_cast<std::size_t>(triangles[3 * t + 2]);
    const double p0 = p[0], p1 = p[1], p2 = p[2], q0 = q[0], q1 = q[1], q2 = q[2], r0 = r[0], r1 = r[1], r2 = r[2];
    sixfold += p0 * (q1 * r2 - q2 * r1) - p1 * (q0 * r2 - q2 * r0) + p2 * (q0 * r1 - q1 * r0);
  }
  return sixfold / 6;
}

// Directed edges that are not used exactly once with their reverse used exactly once, each
// counted once; 0 for a closed, consistently oriented surface. `vertexKey` maps a point index to
// what identifies the corner: the index itself, or the position where coincident points are one.
template <typename Index, typename VertexKey>
std::size_t unpairedEdgeCount(const Index* triangles, std::size_t triangleCount, VertexKey vertexKey) {
  using Key = decltype(vertexKey(triangles[0]));
  std::vector<std::pair<Key, Key>> directed;
  directed.reserve(3 * triangleCount);
  for (std::size_t t = 0; t < triangleCount; ++t)
    for (int k = 0; k < 3; ++k)
      directed.emplace_back(vertexKey(triangles[3 * t + k]), vertexKey(triangles[3 * t + (k + 1) % 3]));
  std::sort(directed.begin(), directed.end());
  std::size_t unpaired = 0;
  for (auto edge = directed.begin(); edge != directed.end();) {
    const auto next = std::upper_bound(edge, directed.end(), *edge);
    const auto reverse = std::equal_range(directed.begin(), directed.end(), std::make_pair(edge->second, edge->first));
    if (next - edge != 1 || reverse.second - reverse.first != 1) ++unpaired;
    edge = next;
  }
  return unpaired;
}

// Every edge shared by exactly two triangles that traverse it in opposite directions (true for no
// triangles at all).
template <typename Index>
bool isClosedAndOriented(const Index* triangles, std::size_t triangleCount) {
  return unpairedEdgeCount(triangles, triangleCount, [](Index index) { return index; }) == 0;
}

}  // namespace qx::test
