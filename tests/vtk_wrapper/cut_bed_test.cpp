// Print-bed alignment: where known directions go, the bed at z = 0, the centred box, the normal.
#include <gtest/gtest.h>

#include <vtkMath.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "library_loader.h"
#include "quorvix_vtk_common.h"
#include "test_meshes.h"

namespace {

using qx::test::FlatMesh;
using qx::test::MeshResult;
using Vec = std::array<double, 3>;

using AlignFn = void(const float*, int, const int*, int, const float*, float*, float*, int*, int*, int*);

// The block is off-centre in x (midpoint 0.125) but symmetric in y, so a missing centring step
// shows up in the x bounds.
const FlatMesh kBlock = qx::test::boxMesh({-1.0f, -1.5f, 0.0f}, {1.25f, 1.5f, 4.0f});

// Aligns kBlock through the export; `normal` is the caller's array, changed in place.
MeshResult align(const std::array<float, 3>& origin, std::array<float, 3>& normal) {
  // Both statics are set up on the first call and shared by later ones. The library must come
  // first, because the function pointer is bound from it.
  static const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  static AlignFn* alignToPrintingBed = lib.bind<AlignFn>("AlignToPrintingBed");
  MeshResult result;
  alignToPrintingBed(kBlock.points.data(), kBlock.numPoints(), kBlock.triangles.data(), kBlock.numTriangles(),
                     origin.data(), normal.data(), result.points.data(), &result.numPoints, result.triangles.data(),
                     &result.numTriangles);
  return result;
}

// The linear part L of the affine map that takes `from` to `to`, point by point, by least squares.
std::array<Vec, 3> linearPart(const FlatMesh& from, const FlatMesh& to) {
  // Needs equally many points in the same order in both meshes, and `from` must not be flat:
  // points in one plane make the spread matrix singular, so it has no inverse.
  const int n = from.numPoints();
  Vec meanFrom{}, meanTo{};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      // Subtracting each mesh's mean removes the translation, so only the linear part is left to
      // solve for.
      meanFrom[k] += from.points[3 * i + k] / double(n);
      meanTo[k] += to.points[3 * i + k] / double(n);
    }
  // With centred points p and q = L p, `cross` sums q pT and `spread` sums p pT. Hence cross = L
  // spread, and L is cross times the inverse of spread, in that order.
  double cross[3][3] = {}, spread[3][3] = {};
  for (int i = 0; i < n; ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const double p = from.points[3 * i + c] - meanFrom[c];
        cross[r][c] += (to.points[3 * i + r] - meanTo[r]) * p;
        spread[r][c] += (from.points[3 * i + r] - meanFrom[r]) * p;
      }
  double inverse[3][3], product[3][3];
  vtkMath::Invert3x3(spread, inverse);
  vtkMath::Multiply3x3(cross, inverse, product);
  return {Vec{product[0][0], product[0][1], product[0][2]}, Vec{product[1][0], product[1][1], product[1][2]},
          Vec{product[2][0], product[2][1], product[2][2]}};
}

// Treats the three entries of L as rows. No translation is added, so this suits directions, not
// positions.
Vec apply(const std::array<Vec, 3>& L, const Vec& d) {
  return {L[0][0] * d[0] + L[0][1] * d[1] + L[0][2] * d[2], L[1][0] * d[0] + L[1][1] * d[1] + L[1][2] * d[2],
          L[2][0] * d[0] + L[2][1] * d[1] + L[2][2] * d[2]};
}

}  // namespace

TEST(AlignToPrintingBed, TurnsTheCutFaceOntoTheBed) {
  struct Direction {
    // `from` is given in the block's frame and scaled to unit length before use. `to` is compared
    // as it stands, so it has to be a unit vector already.
    Vec from, to;
  };
  struct Case {
    std::string name;
    std::array<float, 3> origin, normal;
    std::vector<Direction> directions;
  };
  // The height of each image is the direction's dot product with the unit normal: for the normal
  // (0, 0.6, 0.8), (0, 1, 0) rises to 0.6 and keeps 0.8 along y. Rows with two independent
  // directions pin down the whole rotation; a row that lists just the normal leaves the turn about
  // the vertical open.
  const Case cases[] = {
      {"upwards, no rotation", {0, 0, 2}, {0, 0, 1}, {{{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}}},
      {"upwards, unnormalised", {0.25f, 0.5f, 1.5f}, {0, 0, 5}, {{{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}}},
      {"tilted towards +y", {0.2f, 0.1f, 2}, {0, 0.6f, 0.8f},
       {{{0, 0.6, 0.8}, {0, 0, 1}}, {{0, 1, 0}, {0, 0.8, 0.6}}, {{1, 0, 0}, {1, 0, 0}}}},
      {"tilted towards -y: half-turn", {0.2f, 0.1f, 2}, {0, -0.6f, 0.8f},
       {{{0, -0.6, 0.8}, {0, 0, 1}}, {{1, 0, 0}, {-1, 0, 0}}}},
      {"horizontal normal", {0.2f, 0.1f, 2}, {0, 1, 0}, {{{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, -1, 0}}}},
      {"pointing downwards", {0.2f, 0.1f, 2}, {0.6f, 0, -0.8f},
       {{{0.6, 0, -0.8}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}}}},
      // Straight down is turned over about the x direction.
      {"straight down", {0.2f, 0.1f, 2}, {0, 0, -1},
       {{{0, 0, -1}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, -1, 0}}}},
      // Horizontal, and n x (0, 0, 1) has a single-precision length just above 1.
      {"horizontal, rounding above one", {0.2f, 0.1f, 2}, {-0.557134509f, 0.0114524364f, 0},
       {{{-0.557134509, 0.0114524364, 0}, {0, 0, 1}}}},
      {"straight down, unnormalised", {0.2f, 0.1f, 2}, {0, 0, -3}, {{{0, 0, -1}, {0, 0, 1}}}},
  };
  const auto mesh = PolydataFromMesh(kBlock.points.data(), kBlock.numPoints(), kBlock.triangles.data(),
                                     kBlock.numTriangles());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the export overwrites the normal, while the table's own value is still
    // needed for the expected length and the reference cut.
    std::array<float, 3> normal = c.normal;
    const MeshResult result = align(c.origin, normal);
    const double length = std::sqrt(double(c.normal[0]) * c.normal[0] + double(c.normal[1]) * c.normal[1] +
                                    double(c.normal[2]) * c.normal[2]);
    // The caller's normal comes back with unit length: (0, 0, 5) has length 5 and returns as (0,
    // 0, 1).
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(normal[k], float(c.normal[k] / length));

    // Same points and triangles as the plain cut, only moved.
    const auto cut = GetPlanecutOutput(mesh, c.origin.data(), c.normal.data(), false);
    // These must stop the test on failure: linearPart pairs points by index and takes its count
    // from the cut mesh alone, so a shorter aligned mesh would be read past its end.
    ASSERT_EQ(result.numPoints, cut->GetNumberOfPoints());
    ASSERT_EQ(result.numTriangles, cut->GetNumberOfCells());
    MeshResult cutResult;
    MeshFromPolydata(cut, cutResult.points.data(), &cutResult.numPoints, cutResult.triangles.data(),
                     &cutResult.numTriangles);
    const FlatMesh aligned = result.mesh();
    // Identical index lists also support the pairing of points by index that the fit below relies
    // on.
    EXPECT_EQ(aligned.triangles, cutResult.mesh().triangles);

    // The fit ignores translation, so it checks the rotation only; the bounds further down check
    // where the part was moved.
    const auto L = linearPart(cutResult.mesh(), aligned);
    for (const Direction& d : c.directions) {
      // The rounding case lists a normal of length about 0.557, so without this division its image
      // could not match the unit vector (0, 0, 1).
      const double fromLength = std::sqrt(d.from[0] * d.from[0] + d.from[1] * d.from[1] + d.from[2] * d.from[2]);
      const Vec image = apply(L, {d.from[0] / fromLength, d.from[1] / fromLength, d.from[2] / fromLength});
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(image[k], d.to[k], 1e-5) << "component " << k;
    }

    const auto bounds = qx::test::boundsOf(aligned);
    // The kept part lies on the side the normal points to. Once the normal points up, the cut face
    // is the lowest part and must sit at height zero.
    EXPECT_NEAR(bounds.lo[2], 0.0, 1e-5);
    // Low and high bounds that add up to zero mean that the box's midpoint is on the axis.
    EXPECT_NEAR(bounds.lo[0] + bounds.hi[0], 0.0, 1e-5);
    EXPECT_NEAR(bounds.lo[1] + bounds.hi[1], 0.0, 1e-5);
    EXPECT_TRUE(qx::test::isClosedAndConsistent(aligned));
  }
}

TEST(AlignToPrintingBed, UpwardsCutOnlyMovesDownAndCentres) {
  std::array<float, 3> normal = {0, 0, 1};
  const std::array<float, 3> origin = {0, 0, 2};
  // The kept part spans z from 2 to 4 and drops by 2. Its x range, -1 to 1.25, shifts by -0.125 to
  // become -1.125 to 1.125, while y is centred from the start.
  const MeshResult result = align(origin, normal);
  const auto bounds = qx::test::boundsOf(result.mesh());
  EXPECT_NEAR(bounds.hi[2], 2.0, 1e-6);
  EXPECT_NEAR(bounds.lo[0], -1.125, 1e-6);
  EXPECT_NEAR(bounds.hi[0], 1.125, 1e-6);
  EXPECT_NEAR(bounds.lo[1], -1.5, 1e-6);
}

TEST(AlignToPrintingBed, FailedAllocationLeavesOutputsAndNormalAsTheyWere) {
  // Loaded before the death-test statement, so that loading the library is not itself subject to
  // the memory cap.
  static const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  auto* alignToPrintingBed = lib.bind<AlignFn>("AlignToPrintingBed");
  EXPECT_EXIT(qx::test::exitUnderMemoryCap([&] {
                MeshResult result(4);
                const float origin[3] = {0, 0, 0};
                float normal[3] = {0, 0, 5};
                // INT_MAX points of three floats need roughly 24 GiB, so the allocation has to
                // fail before the null point array is ever read.
                alignToPrintingBed(nullptr, INT_MAX, nullptr, 0, origin, normal, result.points.data(),
                                   &result.numPoints, result.triangles.data(), &result.numTriangles);
                // The normal starts with length 5 so that an early normalisation would be noticed:
                // it would leave 1 here.
                return normal[2] == 5 && result.numPoints == MeshResult::kUnset &&
                       result.numTriangles == MeshResult::kUnset;
              }),
              testing::ExitedWithCode(0), "");
}

TEST(AlignToPrintingBed, EmptyCutWritesZeroCountsOnly) {
  std::array<float, 3> normal = {0, 0, 3};
  // The plane at z = 10 is above the block's top at z = 4 and the normal points up, so nothing is
  // kept.
  const std::array<float, 3> origin = {0, 0, 10};
  const MeshResult result = align(origin, normal);
  EXPECT_EQ(result.numPoints, 0);
  EXPECT_EQ(result.numTriangles, 0);
  EXPECT_EQ(result.points[0], MeshResult::kUnsetCoordinate);
  EXPECT_EQ(result.triangles[0], MeshResult::kUnset);
  // Unlike after a failed allocation, the normal is still normalised when the cut is empty.
  EXPECT_FLOAT_EQ(normal[2], 1.0f);
}
