// Curvatures at selected points, through the exports the host binds.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "library_loader.h"
#include "test_meshes.h"

namespace {

using CurvatureFn = void(const float*, int, const int*, int, const int*, int, float*);

// Loads the wrapper library and binds its four curvature exports. They share one signature, so
// tests can pass any of them to At or loop over all four. Members initialise in declaration order,
// so lib must stay above the pointers that are bound through it.
struct Curvatures {
  qx::test::LoadedLibrary lib{QX_LIB_QUORVIX_VTK_WRAPPER};
  CurvatureFn* gauss = lib.bind<CurvatureFn>("GetPointsGaussianCurvature");
  CurvatureFn* mean = lib.bind<CurvatureFn>("GetPointsMeanCurvature");
  CurvatureFn* max = lib.bind<CurvatureFn>("GetPointsMaxCurvature");
  CurvatureFn* min = lib.bind<CurvatureFn>("GetPointsMinCurvature");

  static std::vector<float> At(CurvatureFn* f, const qx::test::FlatMesh& mesh, const std::vector<int>& ids) {
    // The odd starting value makes an entry the export never writes stand out, where a zero could
    // pass for a real result.
    std::vector<float> out(ids.size(), 12345.0f);
    f(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), ids.data(),
      static_cast<int>(ids.size()), out.data());
    return out;
  }
};

// Points away from the poles of the UV sphere, where its triangles are most regular.
std::vector<int> BandPoints(const qx::test::FlatMesh& mesh) {
  std::vector<int> ids;
  for (int i = 0; i < mesh.numPoints(); ++i) {
    const float* p = &mesh.points[3 * i];
    // Keeps points whose height is under a fifth of their distance from the origin, about 11.5
    // degrees either side of the equator. The test is relative, so it picks the same band at any
    // radius: |z| < 2 at radius 10.
    if (std::fabs(p[2]) < 0.2f * std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2])) ids.push_back(i);
  }
  return ids;
}

}  // namespace

TEST(Curvature, SphereGivesInverseRadiusAndItsSquare) {
  Curvatures c;
  for (const double radius : {2.0, 10.0}) {
    const auto sphere = qx::test::sphereMesh(radius, 60);
    const auto ids = BandPoints(sphere);
    // An empty selection would let the loop below pass without checking anything.
    ASSERT_GT(ids.size(), 10u);
    const auto mean = Curvatures::At(c.mean, sphere, ids);
    const auto gauss = Curvatures::At(c.gauss, sphere, ids);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // The tolerance is 3 percent of the expected value: at radius 10 the mean must be 0.1 within
      // 0.003 and the Gaussian 0.01 within 0.0003.
      EXPECT_NEAR(mean[i], 1.0 / radius, 0.03 / radius) << "radius " << radius << " point " << ids[i];
      EXPECT_NEAR(gauss[i], 1.0 / (radius * radius), 0.03 / (radius * radius)) << "radius " << radius;
    }
  }
}

TEST(Curvature, OppositeOrientationFlipsMeanButNotGaussian) {
  Curvatures c;
  const auto sphere = qx::test::sphereMesh(3.0, 30);
  const auto flipped = qx::test::reversed(sphere);
  std::vector<int> ids(sphere.numPoints());
  std::iota(ids.begin(), ids.end(), 0);
  const auto mean = Curvatures::At(c.mean, sphere, ids), meanFlipped = Curvatures::At(c.mean, flipped, ids);
  const auto gauss = Curvatures::At(c.gauss, sphere, ids), gaussFlipped = Curvatures::At(c.gauss, flipped, ids);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Reversing the triangles turns the normals round, which negates both principal curvatures:
    // their average changes sign while their product does not.
    EXPECT_NEAR(meanFlipped[i], -mean[i], 1e-5f) << i;
    EXPECT_NEAR(gaussFlipped[i], gauss[i], 1e-5f) << i;
  }
}

TEST(Curvature, FlatPatchIsNearZeroAndUnusedPointIsZero) {
  Curvatures c;
  auto grid = qx::test::flatGrid(4);
  grid.points.insert(grid.points.end(), {7.0f, 7.0f, 7.0f});  // used by no triangle
  // Read after the insert, so this is the index of the appended point.
  const int unused = grid.numPoints() - 1;
  const std::vector<int> ids = {6, 12, 18, unused};  // three interior points, then the unused one
  for (CurvatureFn* f : {c.gauss, c.mean, c.max, c.min}) {
    const auto values = Curvatures::At(f, grid, ids);
    // The bound stops before the last entry, the unused point, which must be exactly 0 and not
    // merely close to it.
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) EXPECT_NEAR(values[i], 0.0f, 1e-6f);
    EXPECT_EQ(values.back(), 0.0f);
  }
}

TEST(Curvature, MeshWithoutTrianglesGivesZeroEverywhere) {
  Curvatures c;
  // The triangle list stays empty, so the export is given a count of zero. At prefills its buffer
  // with a nonzero value, so the zeros expected below must have been written by the call.
  qx::test::FlatMesh pointsOnly;
  pointsOnly.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  for (CurvatureFn* f : {c.gauss, c.mean, c.max, c.min})
    EXPECT_EQ(Curvatures::At(f, pointsOnly, {2, 0}), (std::vector<float>{0, 0}));
}

TEST(Curvature, MaxAndMinFollowFromMeanAndGaussian) {
  Curvatures c;
  // A stretched box has corners, edges and flat faces: positive, zero and mixed values.
  auto box = qx::test::gridBox({0, 0, 0}, {4.0f, 2.0f, 1.0f}, 3);
  std::vector<int> ids(box.numPoints());
  std::iota(ids.begin(), ids.end(), 0);
  const auto h = Curvatures::At(c.mean, box, ids), k = Curvatures::At(c.gauss, box, ids);
  const auto maxValues = Curvatures::At(c.max, box, ids), minValues = Curvatures::At(c.min, box, ids);
  bool sawNegativeDiscriminant = false;  // the corners, where both must be 0
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // With h = (max + min) / 2 and k = max * min, h * h - k is the square of half their
    // difference. For h = 3 and k = 8 the root is 1, giving 4 and 2. Separately estimated h and k
    // need not fit together, so the result can be negative.
    const double discriminant = double(h[i]) * h[i] - double(k[i]);
    sawNegativeDiscriminant |= discriminant < 0;
    const double root = discriminant < 0 ? 0.0 : std::sqrt(discriminant);
    const double expectedMax = discriminant < 0 ? 0.0 : h[i] + root;
    const double expectedMin = discriminant < 0 ? 0.0 : h[i] - root;
    // The allowance is absolute near zero and grows in proportion for large curvatures.
    EXPECT_NEAR(maxValues[i], expectedMax, 1e-5 * (1 + std::fabs(expectedMax))) << i;
    EXPECT_NEAR(minValues[i], expectedMin, 1e-5 * (1 + std::fabs(expectedMin))) << i;
  }
  // Fails if the box never reaches the zero branch, which would otherwise go untested unnoticed.
  EXPECT_TRUE(sawNegativeDiscriminant);
}

TEST(Curvature, ValuesFollowTheOrderOfPointIds) {
  Curvatures c;
  const auto sphere = qx::test::sphereMesh(3.0, 12);
  const std::vector<int> forward = {0, 5, 17, 40, 41};
  const std::vector<int> backward(forward.rbegin(), forward.rend());
  // Point 17 is also entry 2 of forward, so its value can be compared both within this list and
  // across calls.
  const std::vector<int> twice = {17, 3, 17};
  for (CurvatureFn* f : {c.gauss, c.mean, c.max, c.min}) {
    const auto a = Curvatures::At(f, sphere, forward);
    const auto b = Curvatures::At(f, sphere, backward);
    // Compared exactly: a point's value must not depend on its place in the list or on the points
    // handled before it.
    EXPECT_EQ(std::vector<float>(a.rbegin(), a.rend()), b);
    const auto t = Curvatures::At(f, sphere, twice);
    EXPECT_EQ(t[0], t[2]);
    EXPECT_EQ(t[0], a[2]);
  }
}

TEST(Curvature, NoSelectedPointsLeavesTheBufferUntouched) {
  Curvatures c;
  const auto sphere = qx::test::sphereMesh(1.0, 8);
  const int id = 0;
  // The export is called directly here because At takes the count from the list size, which can't
  // be negative. The id itself is valid, so only the count can prevent a write.
  for (const int numIds : {0, -3}) {
    float out = 42.0f;
    c.mean(sphere.points.data(), sphere.numPoints(), sphere.triangles.data(), sphere.numTriangles(), &id, numIds,
           &out);
    EXPECT_EQ(out, 42.0f);
  }
}
