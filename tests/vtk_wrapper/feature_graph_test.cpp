// Mesh neighbourhoods: one-rings, the adjacency graph, N-rings, restricted shortest paths, edge
// neighbours of cells and centres.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_graph.h"
#include "test_meshes.h"

namespace {

// Cells (0, 1, 2), (0, 2, 3), (0, 3, 1): three faces of a tetrahedron around point 0.
vtkSmartPointer<vtkPolyData> ThreeTriangles() {
  // Point 0 is the apex and the base face (1, 2, 3) is left open, so each edge from point 0
  // belongs to two cells and each base edge to just one.
  static const std::vector<float> points = {0, 0, 1, 1, 0, 0, 0, 1, 0, -1, -1, 0};
  static const std::vector<int> triangles = {0, 1, 2, 0, 2, 3, 0, 3, 1};
  return PolydataFromMesh(points.data(), 4, triangles.data(), 3);
}

// VTK's sphere of radius 3 at resolution 16.
vtkSmartPointer<vtkPolyData> SpherePolydata() {
  const auto sphere = qx::test::sphereMesh(3.0, 16);
  return PolydataFromMesh(sphere.points.data(), sphere.numPoints(), sphere.triangles.data(), sphere.numTriangles());
}

// The graph holds one list of (neighbour, length) pairs per point. It is sized by the point count
// before it is filled, so a point in no triangle still has its own, empty, list.
AdjacencyGraph GraphOf(const vtkSmartPointer<vtkPolyData>& polyData) {
  AdjacencyGraph graph(polyData->GetNumberOfPoints());
  InitializeGraph(polyData, graph);
  return graph;
}

}  // namespace

TEST(Neighbourhood, ThreeTriangleExample) {
  auto polyData = ThreeTriangles();
  // The order matters, as the lists are compared as vectors. It matches walking a point's cells in
  // turn and noting each new corner: point 3 meets 0 and 2 in cell (0, 2, 3), then 1 in cell (0,
  // 3, 1).
  const std::vector<std::vector<int>> oneRings = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 2, 1}};
  const AdjacencyGraph graph = GraphOf(polyData);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(GetNeighbors(polyData, i), oneRings[i]) << i;
    std::vector<int> listed;
    for (const auto& edge : graph[i]) listed.push_back(edge.first);
    EXPECT_EQ(listed, oneRings[i]) << i;
  }
  // The seed comes first, followed by its one-ring in the order of its adjacency list.
  EXPECT_EQ(GetNRingNeighbors(graph, 4, 3, 1), (std::vector<int>{3, 0, 2, 1}));
  EXPECT_EQ(GetNRingNeighbors(polyData, 3, 1), (std::vector<int>{3, 0, 2, 1}));

  std::vector<int> cells = {7};  // appended to, never cleared
  GetNeighborCells(polyData, 0, cells);
  // Edge 0-1 of cell 0 is shared with cell 2, edge 1-2 with no cell and edge 2-0 with cell 1,
  // hence 2 before 1 after the existing 7.
  EXPECT_EQ(cells, (std::vector<int>{7, 2, 1}));
}

TEST(Neighbourhood, GraphListsEveryEdgeOnceEachWayWithEqualLengths) {
  const auto polyData = SpherePolydata();
  const AdjacencyGraph graph = GraphOf(polyData);
  for (int i = 0; i < static_cast<int>(graph.size()); ++i) {
    // An edge between two triangles is met once from each, so a neighbour could easily be listed
    // twice.
    std::set<int> seen;
    for (const auto& [j, length] : graph[i]) {
      EXPECT_NE(j, i);
      EXPECT_TRUE(seen.insert(j).second) << "neighbour " << j << " twice in list " << i;
      double pi[3], pj[3];
      polyData->GetPoint(i, pi);
      polyData->GetPoint(j, pj);
      EXPECT_FLOAT_EQ(length, std::sqrt(vtkMath::Distance2BetweenPoints(pi, pj)));
      bool mirrored = false;
      // Looks for the way back from j to i. The lengths are compared exactly, so both directions
      // must hold the same float.
      for (const auto& [k, back] : graph[j])
        if (k == i) mirrored = (back == length);
      EXPECT_TRUE(mirrored) << i << "-" << j;
    }
  }
}

TEST(Neighbourhood, NRingFormsAgreeAndDepthZeroIsTheSeed) {
  const auto polyData = SpherePolydata();
  const AdjacencyGraph graph = GraphOf(polyData);
  const int n = static_cast<int>(graph.size());
  for (const int seed : {0, 1, 50, n - 1}) {
    for (const int depth : {-2, 0, 1, 3}) {
      const auto ring = GetNRingNeighbors(graph, n, seed, depth);
      // Comparing vectors checks the order of the points as well as which points are found.
      EXPECT_EQ(ring, GetNRingNeighbors(polyData, seed, depth)) << seed << " " << depth;
      // Stops the test here, since front() on an empty vector is undefined.
      ASSERT_FALSE(ring.empty());
      EXPECT_EQ(ring.front(), seed);
      if (depth <= 0) {
        EXPECT_EQ(ring.size(), 1u);
      }
      // A set drops duplicates, so equal sizes mean that no point is listed twice.
      EXPECT_EQ(std::set<int>(ring.begin(), ring.end()).size(), ring.size());
    }
  }
}

TEST(Neighbourhood, UnusedPointHasNoNeighbours) {
  const std::vector<float> points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 9, 9, 9};
  const std::vector<int> triangles = {0, 1, 2};
  auto polyData = PolydataFromMesh(points.data(), 4, triangles.data(), 1);
  const AdjacencyGraph graph = GraphOf(polyData);
  EXPECT_TRUE(GetNeighbors(polyData, 3).empty());
  EXPECT_TRUE(graph[3].empty());
  // Point 3 has no edges to follow, so even depth 5 gives the seed alone.
  EXPECT_EQ(GetNRingNeighbors(graph, 4, 3, 5), std::vector<int>{3});
}

TEST(ShortestPath, NotAllowedPointIsNeitherEnteredNorPassedThrough) {
  // Path 0 - 1 - 2 with edges of 1, and a direct edge 0 - 2 of 5.
  const AdjacencyGraph graph = {{{1, 1.0f}, {2, 5.0f}}, {{0, 1.0f}, {2, 1.0f}}, {{1, 1.0f}, {0, 5.0f}}};
  struct Case {
    std::vector<bool> allowed;
    std::vector<float> expected;
  };
  // With every point allowed, point 2 is reached through point 1 at 1 + 1 = 2. Barring point 1
  // leaves only the direct edge of 5, and point 1 keeps its starting 100000.
  const Case cases[] = {
      {{true, true, true}, {0.0f, 1.0f, 2.0f}},
      {{true, false, true}, {0.0f, 100000.0f, 5.0f}},
      {{false, true, true}, {0.0f, 1.0f, 2.0f}},  // the seed is taken even when not allowed
  };
  for (const Case& c : cases) {
    std::vector<bool> visited(3, false);
    // The starting values act as upper bounds: a point's distance is replaced only by a shorter
    // one, so an unreached point still holds 100000 afterwards.
    std::vector<float> distances(3, 100000.0f);
    DijkstraShortestPath(graph, 0, visited, c.allowed, distances);
    EXPECT_EQ(distances, c.expected);
    // Each allowed point can be reached in all three cases, so the visited marks must equal the
    // allowed flags, apart from the seed, which is marked regardless.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(visited[i], i == 0 || c.allowed[i]) << i;
  }
}

TEST(ShortestPath, StartingValueIsKeptWhenNoPathIsShorter) {
  const AdjacencyGraph graph = {{{1, 3.0f}}, {{0, 3.0f}}};
  std::vector<bool> visited(2, false);
  const std::vector<bool> allowed(2, true);
  std::vector<float> distances = {7.0f, 3.0f};  // equal, not longer: kept, never expanded from
  DijkstraShortestPath(graph, 0, visited, allowed, distances);
  // The seed's 7 is overwritten with 0, while the path to point 1 costs 0 + 3, which does not beat
  // the 3 already there.
  EXPECT_EQ(distances, (std::vector<float>{0.0f, 3.0f}));
}

TEST(Centres, CellCentresAndMeanOfListedPoints) {
  const std::vector<float> points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5f};
  const std::vector<int> triangles = {0, 1, 2, 1, 3, 2};
  auto polyData = PolydataFromMesh(points.data(), 4, triangles.data(), 2);
  std::vector<double> centres(6, -1.0);
  GetCellCenters(polyData, centres.data());
  const float third = 1.0f / 3.0f;
  const std::vector<double> expected = {third, third, 0.0, 2.0f / 3.0f, 2.0f / 3.0f, 0.5f / 3.0f};
  // Centres are stored as x, y, z per cell, so entry k is axis k % 3 of cell k / 3.
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(centres[k], expected[k], 1e-7) << k;
    // A double survives the trip through float unchanged only if it already held a
    // single-precision value.
    EXPECT_EQ(centres[k], static_cast<double>(static_cast<float>(centres[k]))) << "single-precision value " << k;
  }

  float centre[3];
  GetCenter(polyData, {1, 2, 3}, centre);
  EXPECT_FLOAT_EQ(centre[0], 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(centre[1], 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(centre[2], 0.5f / 3.0f);
  // The mean of an empty list is NaN on each axis, so a caller that may pass no points has to
  // allow for that.
  GetCenter(polyData, {}, centre);
  for (const float c : centre) EXPECT_TRUE(std::isnan(c));
}

TEST(Centres, MeanOfListedPointsIsSummedInSinglePrecision) {
  // 2^24 + 1 rounds back to 2^24 in a float sum, twice; a double sum would give (2^24 + 2) / 3.
  const std::vector<float> points = {16777216.0f, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::vector<int> triangle = {0, 1, 2};
  float centre[3];
  // Point 1 is listed twice and counts twice. The large value must come first: 1 + 1 = 2 added to
  // 2^24 is exact in float and would hide the rounding. As floats the two results differ,
  // 5592405.5 against 5592406 for a double sum.
  GetCenter(PolydataFromMesh(points.data(), 3, triangle.data(), 1), {0, 1, 1}, centre);
  EXPECT_EQ(centre[0], 16777216.0f / 3);
  EXPECT_EQ(centre[1], 0.0f);
}
