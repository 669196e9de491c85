// Principal-component features: the statistics filter, the direct 3 x 3 form, the ratio-vector
// magnitude and the area-weighted per-triangle form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "library_loader.h"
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
      // Squares: 1/4 + 1/9 + 1/36 + 25/36 + 4/9 + 1/4 + 9/4 + 9 + 4 + 81/4 + 49/4 + 25 = 2683/36.
      {{3, 2, 1}, std::sqrt(2683.0f / 36)},
      // Three times each of 1/9, 4/9, 1 and 4.
      {{1, 1, 1}, std::sqrt(50.0f / 3)},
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

TEST(FeatureMagnitude, RatioMagnitudeOfAnNRingWithKnownPrincipalValues) {
  // Point 0 at the origin; its one-ring is a point at distance 1 each way along x, y and z, and
  // its two-ring adds points at 3 each way along x and 2 each way along y. Every point lies on an
  // axis, so the sample covariance is diagonal:
  //   nRing 1, 7 points:  (2, 2, 2) / 6                     -> values 1/3, 1/3, 1/3;
  //   nRing 2, 11 points: (2 + 18, 2 + 8, 2) / 10 = (2, 1, 1/5) -> values 2, 1, 1/5.
  // The ratios do not depend on scale: the first is the magnitude of (1, 1, 1), the second that
  // of (10, 5, 1), whose squares are 508/256 (the sums), 4 + 100 + 25 (the quotients) and
  // 144 + 49 + 225 (the quotient sums), 35135/64 in all.
  const qx::test::FlatMesh star = {
      {0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 3, 0, 0, -3, 0, 0, 0, 2, 0, 0, -2, 0},
      {0, 1, 3, 0, 2, 4, 0, 5, 1, 0, 6, 2, 1, 7, 3, 2, 8, 4, 3, 9, 1, 4, 10, 2}};
  struct Case {
    int nRing;
    float expected;
  };
  const Case cases[] = {
      {1, std::sqrt(50.0f / 3)},
      {2, std::sqrt(35135.0f / 64)},
      {3, std::sqrt(35135.0f / 64)},  // nothing lies beyond the two-ring
  };
  Pca pca;
  for (const Case& c : cases) {
    const auto values = pca.FeatureMagnitude(star, {0, 0}, c.nRing);
    for (const float value : values) EXPECT_NEAR(value, c.expected, 1e-5f * c.expected) << "nRing " << c.nRing;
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
