// Average geodesic distance over each selected point's N-ring.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library_loader.h"
#include "test_meshes.h"

namespace {

using GeodesicFn = void(const float*, int, const int*, int, const int*, int, int, float*);

std::vector<float> Geodesic(const qx::test::FlatMesh& mesh, const std::vector<int>& ids, int nRing) {
  static qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  static GeodesicFn* f = lib.bind<GeodesicFn>("GetAverageGeodesicDistance");
  std::vector<float> out(ids.size(), -1.0f);
  f(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), ids.data(),
    static_cast<int>(ids.size()), nRing, out.data());
  return out;
}

}  // namespace

TEST(AverageGeodesic, TriangleExamples) {
  struct Case {
    qx::test::FlatMesh mesh;
    std::vector<int> ids;
    int nRing;
    std::vector<float> expected;
  };
  const qx::test::FlatMesh right = {{0, 0, 0, 3, 0, 0, 0, 4, 0}, {0, 1, 2}};
  const qx::test::FlatMesh sliver = {{0, 0, 0, 200000, 0, 0, 0, 1, 0}, {0, 1, 2}};
  const Case cases[] = {
      {right, {0, 1, 2}, 1, {7.0f / 3, 8.0f / 3, 3.0f}},
      // Point 1 lies beyond the not-reached value and counts as exactly 100000.
      {sliver, {0}, 1, {(0 + 100000.0f + 1) / 3}},
      {right, {2, 0, 2}, 2, {3.0f, 7.0f / 3, 3.0f}},
      {right, {0, 1, 2}, 0, {0.0f, 0.0f, 0.0f}},
      {right, {0, 1}, -4, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) EXPECT_EQ(Geodesic(c.mesh, c.ids, c.nRing), c.expected) << "nRing " << c.nRing;
}

TEST(AverageGeodesic, SelectedPointsDoNotLeakIntoEachOther) {
  // On a flat grid the 1-ring of the centre holds its 6 neighbours (the diagonals run one way),
  // each reached by its own edge. The distances and marks are shared by the selected points, so
  // repeating the centre after other points must give the same value.
  const auto grid = qx::test::flatGrid(4);
  const int centre = 12;
  const float diagonal = std::sqrt(2.0f);
  const float expected = (0.0f + 1 + 1 + 1 + 1 + diagonal + diagonal) / 7.0f;
  const auto values = Geodesic(grid, {centre, 0, centre, 24, centre}, 1);
  EXPECT_FLOAT_EQ(values[0], expected);
  EXPECT_EQ(values[2], values[0]);
  EXPECT_EQ(values[4], values[0]);
  EXPECT_EQ(values[1], values[3]) << "opposite corners are alike";
}

TEST(AverageGeodesic, UnusedPointAndNoIds) {
  qx::test::FlatMesh mesh = {{0, 0, 0, 3, 0, 0, 0, 4, 0, 9, 9, 9}, {0, 1, 2}};
  EXPECT_EQ(Geodesic(mesh, {3}, 3), std::vector<float>{0.0f});
  static qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  auto* f = lib.bind<GeodesicFn>("GetAverageGeodesicDistance");
  float untouched = 5.0f;
  const int id = 0;
  for (const int numIds : {0, -1}) {
    f(mesh.points.data(), 4, mesh.triangles.data(), 1, &id, numIds, 1, &untouched);
    EXPECT_EQ(untouched, 5.0f);
  }
}
