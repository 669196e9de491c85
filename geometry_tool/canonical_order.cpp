/*
 * Renumbers a triangle mesh in place so that its arrays follow from its geometry. Vertices are
 * sorted by position, ties between vertices in one point are settled by the triangles around them,
 * and the permutation found is applied to the points and then to the triangles. The tie-break
 * reads the old points through the old indices, so it has to run before either array is
 * overwritten.
 */
#include "canonical_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qx::geometry {

namespace {

using Triangle = std::array<uint32_t, 3>;
using Point = std::array<double, 3>;

// Coordinates by value, then by their bits, so that 0 and -0 have an order too.
bool lessPoint(const double* p, const double* q) {
  for (int axis = 0; axis < 3; ++axis) {
    if (p[axis] != q[axis]) return p[axis] < q[axis];
  }
  return std::memcmp(p, q, 3 * sizeof(double)) < 0;
}

bool samePoint(const double* p, const double* q) { return std::memcmp(p, q, 3 * sizeof(double)) == 0; }

// What tells apart vertices in one point: the other two corners of each triangle around the
// vertex, in the triangle's order, sorted.
using Signature = std::vector<std::array<Point, 2>>;

// Vertices in one point (a result touching itself at a corner) ordered by their signatures.
void orderCoincidentVertices(std::vector<uint32_t>& order, const double* points, const uint32_t* triangles,
                             uint32_t triangleCount) {
  std::vector<std::pair<std::size_t, std::size_t>> groups;  // ranges of `order`
  std::vector<bool> tied(order.size(), false);
  for (std::size_t begin = 0; begin < order.size();) {
    // Relies on `order` being sorted by point already, so equal points are neighbours: P Q Q R
    // gives the single range [1, 3).
    std::size_t end = begin + 1;
    while (end < order.size() && samePoint(points + 3 * order[begin], points + 3 * order[end])) ++end;
    if (end - begin > 1) {
      groups.emplace_back(begin, end);
      for (std::size_t i = begin; i < end; ++i) tied[order[i]] = true;
    }
    begin = end;
  }
  if (groups.empty()) return;

  const auto point = [points](uint32_t v) { return Point{points[3 * v], points[3 * v + 1], points[3 * v + 2]}; };
  std::unordered_map<uint32_t, Signature> signatures;
  for (std::size_t t = 0; t < triangleCount; ++t) {
    for (int k = 0; k < 3; ++k) {
      const uint32_t vertex = triangles[3 * t + k];
      if (!tied[vertex]) continue;
      // Starting after the vertex makes the pair independent of the triangle's first corner: in
      // (7, 2, 9), vertex 2 records the points of 9, then 7.
      signatures[vertex].push_back({point(triangles[3 * t + (k + 1) % 3]), point(triangles[3 * t + (k + 2) % 3])});
    }
  }
  for (auto& entry : signatures) std::sort(entry.second.begin(), entry.second.end());
  for (const auto& [begin, end] : groups) {
    std::sort(order.begin() + begin, order.begin() + end,
              [&signatures](uint32_t a, uint32_t b) { return signatures[a] < signatures[b]; });
  }
}

}  // namespace

void putInCanonicalOrder(double* points, uint32_t pointCount, uint32_t* triangles, uint32_t triangleCount) {
  std::vector<uint32_t> order(pointCount);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [points](uint32_t a, uint32_t b) { return lessPoint(points + 3 * a, points + 3 * b); });
  orderCoincidentVertices(order, points, triangles, triangleCount);

  std::vector<uint32_t> newIndex(pointCount);
  std::vector<double> sortedPoints(3 * std::size_t(pointCount));
  for (uint32_t i = 0; i < pointCount; ++i) {
    // `order` maps new to old and `newIndex` is its inverse: order {2, 0, 1} gives newIndex {1, 2,
    // 0}.
    newIndex[order[i]] = i;
    std::copy_n(points + 3 * std::size_t(order[i]), 3, sortedPoints.begin() + 3 * std::size_t(i));
  }
  std::copy(sortedPoints.begin(), sortedPoints.end(), points);

  std::vector<Triangle> sortedTriangles(triangleCount);
  for (std::size_t t = 0; t < triangleCount; ++t) {
    Triangle triangle = {newIndex[triangles[3 * t]], newIndex[triangles[3 * t + 1]], newIndex[triangles[3 * t + 2]]};
    // A rotation, not a sort: (5, 4, 1) becomes (1, 5, 4), while sorting to (1, 4, 5) would flip
    // the triangle.
    std::rotate(triangle.begin(), std::min_element(triangle.begin(), triangle.end()), triangle.end());
    sortedTriangles[t] = triangle;
  }
  std::sort(sortedTriangles.begin(), sortedTriangles.end());
  for (std::size_t t = 0; t < triangleCount; ++t) std::copy_n(sortedTriangles[t].begin(), 3, triangles + 3 * t);
}

}  // namespace qx::geometry
