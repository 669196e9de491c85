// Principal-component features: the statistics filter, the direct 3 x 3 form, the ratio-vector
// magnitude and the area-weighted per-triangle form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "library_loader.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_graph.h"
#include "quorvix_vtk_wrapper_principal_components.h"
#include "test_meshes.h"

namespace {

using PCAStatisticsFn = void(const float*, int, const int*, int, const int*, int, float*);
using PCASelectedPointsFn = void(const float*, int, float*);
using FeatureMagnitudeFn = void(const float*, int, const int*, int, const int*, int, int, float*);

struct Pca {
  qx::test::LoadedLibrary lib{QX_LIB_QUORVIX_VTK_WRAPPER};
  PCAStatisticsFn* statistics = lib.bind<PCAStatisticsFn>("PCAStatistics");
  PCASelectedPointsFn* selected = lib.bind<PCASelectedPointsFn>("PCASelectedPoints");
  FeatureMagnitudeFn* featureMagnitude = lib.bind<FeatureMagnitudeFn>("GetPCAFeatureMagnitude");

  std::vector<float> Statistics(const qx::test::FlatMesh& mesh, const std::vector<int>& ids) const {
    std::vector<float> out(3, -1.0f);
    statistics(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), ids.data(),
               static_cast<int>(ids.size()), out.data());
    return out;
  }
  std::vector<float> Selected(const std::vector<float>& points) const {
    std::vector<float> out(3, -1.0f);
    selected(points.data(), static_cast<int>(points.size() / 3), out.data());
    return out;
  }
  std::vector<float> FeatureMagnitude(const qx::test::FlatMesh& mesh, const std::vector<int>& ids, int nRing) const {
    std::vector<float> out(ids.size(), -1.0f);
    featureMagnitude(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), ids.data(),
                     static_cast<int>(ids.size()), nRing, out.data());
    return out;
  }
};

// The origin and a point on each axis: principal values 4/3, 4/3, 1/3 with the n - 1 divisor.
const qx::test::FlatMesh kCorner = {{0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2}};

void ExpectValues(const std::vector<float>& actual, std::vector<float> expected, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-5f) << what << " value " << k;
}

}  // namespace

TEST(PrincipalValues, SampleCovarianceDividesByNMinusOne) {
  Pca pca;
  ExpectValues(pca.Selected(kCorner.points), {4.0f / 3, 4.0f / 3, 1.0f / 3}, "selected points");
  ExpectValues(pca.Statistics(kCorner, {0, 1, 2, 3}), {4.0f / 3, 4.0f / 3, 1.0f / 3}, "statistics");
}

TEST(PrincipalValues, IdenticalAndRepeatedPoints) {
  Pca pca;
  ExpectValues(pca.Selected({1, 2, 3, 1, 2, 3, 1, 2, 3}), {0, 0, 0}, "identical points");
  ExpectValues(pca.Statistics(kCorner, {2, 2}), {0, 0, 0}, "one index twice");
  // (0,0,0), (2,0,0): x variance 2; with point 1 twice the mean moves and the variance is 4/3.
  ExpectValues(pca.Statistics(kCorner, {0, 1}), {2, 0, 0}, "two points");
  ExpectValues(pca.Statistics(kCorner, {0, 1, 1}), {4.0f / 3, 0, 0}, "repeated index");
}

TEST(PrincipalValues, DegenerateCounts) {
  Pca pca;
  ExpectValues(pca.Selected({}), {0, 0, 0}, "no points");
  for (const float v : pca.Selected({1, 2, 3})) EXPECT_TRUE(std::isnan(v)) << "one point: 0 / 0";
  for (const std::vector<int>& ids : {std::vector<int>{}, std::vector<int>{1}, std::vector<int>{0, 9}})
    for (const float v : pca.Statistics(kCorner, ids)) EXPECT_TRUE(std::isnan(v)) << ids.size() << " indices";
}

TEST(FeatureVector, MagnitudeOfTheTwelveRatios) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> values;
    float expected;  // NaN where the magnitude is NaN
  };
  const Case cases[] = {
      {{3, 2, 1}, 8.632947f},
      {{1, 1, 1}, 4.082483f},
      {{2, 1, 0}, inf},                            // zero smallest value: a / c, b / c infinite
      {{1, 0, 0}, std::nanf("")},                  // b / c = 0 / 0
      {{0, 0, 0}, std::nanf("")},                  // every component 0 / 0
      {{1e20f, 1, 1}, inf},                        // ratio squares beyond single precision
  };
  for (const Case& c : cases) {
    const float m = CalculateFeatureVectorMagnitude(c.values.data());
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(m)) << c.values[0] << " " << c.values[1] << " " << c.values[2];
    else
      EXPECT_FLOAT_EQ(m, c.expected) << c.values[0] << " " << c.values[1] << " " << c.values[2];
  }
}

TEST(FeatureMagnitude, EqualsTheRatioMagnitudeOfEachNRing) {
  Pca pca;
  const auto sphere = qx::test::sphereMesh(4.0, 14);
  auto polyData =
      PolydataFromMesh(sphere.points.data(), sphere.numPoints(), sphere.triangles.data(), sphere.numTriangles());
  AdjacencyGraph graph(sphere.numPoints());
  InitializeGraph(polyData, graph);
  const std::vector<int> ids = {0, 20, 21, 90, 20};
  for (const int nRing : {1, 3}) {
    const auto values = pca.FeatureMagnitude(sphere, ids, nRing);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      std::vector<float> ringPoints;
      for (const int member : GetNRingNeighbors(graph, sphere.numPoints(), ids[i], nRing))
        ringPoints.insert(ringPoints.end(), &sphere.points[3 * member], &sphere.points[3 * member + 3]);
      const auto principal = pca.Selected(ringPoints);
      EXPECT_EQ(values[i], CalculateFeatureVectorMagnitude(principal.data())) << "point " << ids[i] << " nRing " << nRing;
      EXPECT_TRUE(std::isfinite(values[i]));
    }
  }
}

TEST(FeatureMagnitude, LonePointIsNaNAndNoIdsWriteNothing) {
  Pca pca;
  auto mesh = kCorner;
  mesh.points.insert(mesh.points.end(), {5, 5, 5});  // used by no triangle
  const auto values = pca.FeatureMagnitude(mesh, {0, 4}, 2);
  EXPECT_TRUE(std::isnan(pca.FeatureMagnitude(mesh, {0}, 0)[0])) << "nRing 0: the point alone";
  EXPECT_TRUE(std::isnan(values[1])) << "unused point";
  float untouched = 7.0f;
  const int id = 0;
  pca.featureMagnitude(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), &id, 0, 2,
                       &untouched);
  EXPECT_EQ(untouched, 7.0f);
}

TEST(WeightedPca, AreaWeightedSpreadOfEdgeNeighbourCentres) {
  // Two unit right triangles across the diagonal of the unit square: centres (1/3, 1/3) and
  // (2/3, 2/3), equal areas, so each patch spreads |c1 - c2|^2 / 4 = 1/18 along the diagonal.
  const std::vector<float> square = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const std::vector<int> two = {0, 1, 2, 1, 3, 2};
  std::vector<float> out(6, -1.0f);
  WeightedPCA(square.data(), 4, two.data(), 2, out.data());
  for (int t = 0; t < 2; ++t) ExpectValues({out[3 * t], out[3 * t + 1], out[3 * t + 2]}, {1.0f / 18, 0, 0}, "square");

  std::vector<float> lone(3, -1.0f);
  WeightedPCA(square.data(), 4, two.data(), 1, lone.data());
  ExpectValues(lone, {0, 0, 0}, "triangle without neighbours");

  const std::vector<float> collinear = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  const std::vector<int> flat = {0, 1, 2};
  WeightedPCA(collinear.data(), 3, flat.data(), 1, lone.data());
  for (const float v : lone) EXPECT_TRUE(std::isnan(v)) << "zero total area";
}
