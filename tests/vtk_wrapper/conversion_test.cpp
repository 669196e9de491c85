// Flat arrays <-> poly-data: orientation, normals, counts and the exact round trip.
#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>

#include <array>
#include <cstring>
#include <vector>

#include "quorvix_vtk_common.h"

namespace {

// Flattens the polygon cells into one id list in traversal order. Cell sizes are dropped, so the
// result compares with a triangle index array as long as each cell has three ids.
std::vector<int> trianglesOf(const vtkSmartPointer<vtkPolyData>& polyData) {
  std::vector<int> ids;
  vtkIdType size = 0;
  const vtkIdType* cell = nullptr;
  vtkCellArray* polys = polyData->GetPolys();
  for (polys->InitTraversal(); polys->GetNextCell(size, cell);)
    for (vtkIdType k = 0; k < size; ++k) ids.push_back(static_cast<int>(cell[k]));
  return ids;
}

// Points 2 and 3 lie on opposite sides of the edge 0-1 in the plane z = 0, so two triangles
// sharing that edge unfold flat and their windings can be compared directly.
const std::vector<float> kFourPoints = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0};

}  // namespace

TEST(PolydataFromMesh, OrientationFollowsTheLowestNumberedTriangle) {
  struct Case {
    std::vector<int> in;
    std::vector<int> expected;
  };
  // Consistent neighbours run along a shared edge in opposite directions. Triangle 0 1 2 goes from
  // 0 to 1 and faces +z. 0 1 3 also goes from 0 to 1 and faces -z, so it has to become 3 1 0. 1 0
  // 3 goes from 1 to 0 and already faces +z.
  const Case cases[] = {
      {{0, 1, 2, 0, 1, 3}, {0, 1, 2, 3, 1, 0}},  // same direction along the shared edge: reversed
      {{0, 1, 2, 1, 0, 3}, {0, 1, 2, 1, 0, 3}},  // opposite directions: unchanged
  };
  for (const Case& c : cases) {
    auto polyData = PolydataFromMesh(kFourPoints.data(), 4, c.in.data(), 2);
    EXPECT_EQ(polyData->GetNumberOfPoints(), 4);
    // Compares the exact id order, not just the winding: 1 0 3 is the same oriented triangle as 3
    // 1 0 but would fail the first case.
    EXPECT_EQ(trianglesOf(polyData), c.expected);
    ASSERT_NE(polyData->GetPointData()->GetNormals(), nullptr);
    ASSERT_NE(polyData->GetCellData()->GetNormals(), nullptr);
  }
}

TEST(PolydataFromMesh, UnusedPointKeepsCoordinatesAndGetsZeroNormal) {
  // The fourth point, (5, 6, 7), belongs to no triangle. It must stay in place so that point
  // indices keep their meaning.
  const std::vector<float> points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 6, 7};
  const std::vector<int> triangles = {0, 1, 2};
  auto polyData = PolydataFromMesh(points.data(), 4, triangles.data(), 1);
  double p[3];
  polyData->GetPoint(3, p);
  EXPECT_EQ(p[0], 5.0);
  EXPECT_EQ(p[1], 6.0);
  EXPECT_EQ(p[2], 7.0);
  double n[3];
  polyData->GetPointData()->GetNormals()->GetTuple(3, n);
  EXPECT_EQ(n[0], 0.0);
  EXPECT_EQ(n[1], 0.0);
  EXPECT_EQ(n[2], 0.0);
  // A used point as contrast: edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so
  // the normal points along +z.
  polyData->GetPointData()->GetNormals()->GetTuple(0, n);
  EXPECT_FLOAT_EQ(n[2], 1.0);
}

TEST(MeshFromPolydata, RoundTripIsBitExact) {
  // Values that a detour through text or arithmetic could alter: 0.1 and 1/3 have no exact binary
  // form, 1e30 and -3.3e-7 are far apart in scale, and -0.0 carries just a sign bit.
  const std::vector<float> points = {0.1f, -3.3e-7f, 1e30f, 7.25f, 1.0f / 3.0f, -0.0f, 2, 4, 8};
  const std::vector<int> triangles = {0, 1, 2};
  auto polyData = PolydataFromMesh(points.data(), 3, triangles.data(), 1);
  // Fillers that differ from the expected results, so an element left unwritten shows up in the
  // comparisons.
  std::vector<float> outPoints(9, 99.0f);
  std::vector<int> outTriangles(3, -7);
  int numPoints = -1, numTriangles = -1;
  MeshFromPolydata(polyData, outPoints.data(), &numPoints, outTriangles.data(), &numTriangles);
  EXPECT_EQ(numPoints, 3);
  EXPECT_EQ(numTriangles, 1);
  // Bytes are compared because == treats -0.0 and 0.0 as equal and would miss a lost sign.
  EXPECT_EQ(std::memcmp(outPoints.data(), points.data(), points.size() * sizeof(float)), 0);
  EXPECT_EQ(outTriangles, triangles);
}

TEST(MeshFromPolydata, EmptyAndPointOnlyInputs) {
  int numPoints = -1, numTriangles = -1;
  std::array<float, 3> untouchedPoints = {42, 42, 42};
  std::array<int, 3> untouchedTriangles = {42, 42, 42};
  // Null arrays are accepted when their counts are zero. The counts are still written, while the
  // output arrays keep their 42s.
  MeshFromPolydata(PolydataFromMesh(nullptr, 0, nullptr, 0), untouchedPoints.data(), &numPoints,
                   untouchedTriangles.data(), &numTriangles);
  EXPECT_EQ(numPoints, 0);
  EXPECT_EQ(numTriangles, 0);
  EXPECT_EQ(untouchedPoints[0], 42);

  const std::vector<float> points = {1, 2, 3};
  std::array<float, 3> outPoints{};
  MeshFromPolydata(PolydataFromMesh(points.data(), 1, nullptr, 0), outPoints.data(), &numPoints,
                   untouchedTriangles.data(), &numTriangles);
  EXPECT_EQ(numPoints, 1);
  EXPECT_EQ(numTriangles, 0);
  EXPECT_EQ(outPoints[2], 3.0f);
  EXPECT_EQ(untouchedTriangles[0], 42);
}

TEST(MeshFromPolydata, CountsAllCellsButWritesPolygonsOnly) {
  auto polyData = vtkSmartPointer<vtkPolyData>::New();
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < 8; ++i) points->InsertNextPoint(i, i % 2, 0);
  polyData->SetPoints(points);

  auto quad = vtkSmartPointer<vtkCellArray>::New();
  // One cell of four ids counts as one triangle, and its first three ids, 4 5 6, are written. The
  // quad is not split, so three output slots are enough.
  const vtkIdType quadIds[] = {4, 5, 6, 7};
  quad->InsertNextCell(4, quadIds);
  polyData->SetPolys(quad);
  std::vector<float> outPoints(24);
  std::array<int, 3> outTriangles = {-1, -1, -1};
  int numPoints = 0, numTriangles = 0;
  MeshFromPolydata(polyData, outPoints.data(), &numPoints, outTriangles.data(), &numTriangles);
  EXPECT_EQ(numTriangles, 1);
  EXPECT_EQ(outTriangles, (std::array<int, 3>{4, 5, 6}));

  auto lineOnly = vtkSmartPointer<vtkPolyData>::New();
  lineOnly->SetPoints(points);
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType lineIds[] = {0, 1, 2};
  lines->InsertNextCell(3, lineIds);
  lineOnly->SetLines(lines);
  // Clears the 4 5 6 left by the quad, so that the last check can tell whether this call wrote
  // anything.
  outTriangles = {-1, -1, -1};
  MeshFromPolydata(lineOnly, outPoints.data(), &numPoints, outTriangles.data(), &numTriangles);
  // The line is a cell and is counted, yet it yields no ids. A caller therefore can't take the
  // count as proof that the triangle array was filled.
  EXPECT_EQ(numTriangles, 1);
  EXPECT_EQ(outTriangles, (std::array<int, 3>{-1, -1, -1}));
}
