// The plane cut, its export and the two rotation helpers.
#include <gtest/gtest.h>

#include <vtkPointData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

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

using ClipFn = void(const float*, int, const int*, int, const float*, const float*, float*, int*, int*, int*);

// A function-local static loads the library on first use, and the tests in this file then share
// that one handle.
const qx::test::LoadedLibrary& library() {
  static const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  return lib;
}

// Returns the result buffers with the counts the export wrote. Entries the export left alone keep
// their unset markers, which the tests use to detect stray writes.
MeshResult clip(const FlatMesh& mesh, std::array<float, 3> origin, std::array<float, 3> normal) {
  static auto* clipClosedSurface = library().bind<ClipFn>("ClipClosedSurface");
  MeshResult result;
  clipClosedSurface(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(),
                    origin.data(), normal.data(), result.points.data(), &result.numPoints,
                    result.triangles.data(), &result.numTriangles);
  return result;
}

}  // namespace

TEST(ClipClosedSurface, CutsTheUnitCubeIntoAClosedCappedPart) {
  struct Case {
    std::string name;
    std::array<float, 3> origin, normal;
    double volume;
    double zLow, zHigh;
  };
  // The part kept is where (p - origin) . normal is positive. The slanted plane is x + y = 1.5,
  // which leaves a prism over a right triangle with legs of 0.5: area 0.125 times height 1 gives
  // the volume 0.125.
  const Case cases[] = {
      {"upper half", {0.5f, 0.5f, 0.5f}, {0, 0, 1}, 0.5, 0.5, 1.0},
      {"lower half", {0.5f, 0.5f, 0.5f}, {0, 0, -1}, 0.5, 0.0, 0.5},
      {"normal length is irrelevant", {0.2f, 0.9f, 0.5f}, {0, 0, 7}, 0.5, 0.5, 1.0},
      {"slanted corner", {1, 0.5f, 0.5f}, {1, 1, 0}, 0.125, 0.0, 1.0},
      // Vertices on the plane fail the strict test but are the cut points of their edges.
      {"plane through the bottom face", {0, 0, 0}, {0, 0, 1}, 1.0, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshResult result = clip(qx::test::unitCube(), c.origin, c.normal);
    const FlatMesh part = result.mesh();
    ASSERT_GT(result.numTriangles, 0);
    EXPECT_TRUE(qx::test::isClosedAndConsistent(part));
    // Only the size of the volume is compared; its sign depends on which way the triangles are
    // wound.
    EXPECT_NEAR(std::abs(qx::test::signedVolume(part)), c.volume, 1e-6);
    const auto bounds = qx::test::boundsOf(part);
    EXPECT_NEAR(bounds.lo[2], c.zLow, 1e-6);
    EXPECT_NEAR(bounds.hi[2], c.zHigh, 1e-6);
    // Every point of the part lies in the closed kept half-space.
    for (int i = 0; i < result.numPoints; ++i) {
      double s = 0;
      // This is the signed distance times the normal's length, since the normal is not normalised
      // here. The small negative tolerance allows for rounding in the computed cut points.
      for (int k = 0; k < 3; ++k) s += (part.points[3 * i + k] - c.origin[k]) * double(c.normal[k]);
      EXPECT_GE(s, -1e-6);
    }
    // Nothing is written past the counts.
    EXPECT_EQ(result.points[3 * result.numPoints], MeshResult::kUnsetCoordinate);
    // Reading the entry just behind the last triangle needs buffers with room to spare beyond the
    // expected result.
    EXPECT_EQ(result.triangles[3 * result.numTriangles], MeshResult::kUnset);
  }
}

TEST(ClipClosedSurface, CapOfTheHalfCubeLiesInThePlane) {
  const MeshResult result = clip(qx::test::unitCube(), {0.5f, 0.5f, 0.5f}, {0, 0, 1});
  const FlatMesh part = result.mesh();
  int capTriangles = 0;
  double capArea = 0;
  for (int t = 0; t < result.numTriangles; ++t) {
    const float* a = &part.points[3 * part.triangles[3 * t]];
    const float* b = &part.points[3 * part.triangles[3 * t + 1]];
    const float* c = &part.points[3 * part.triangles[3 * t + 2]];
    // Exact comparison works because the cut points are midpoints of edges from z = 0 to z = 1,
    // and 0.5 is exact in single precision. A side triangle has at least one corner above the
    // plane and is skipped.
    if (a[2] != 0.5f || b[2] != 0.5f || c[2] != 0.5f) continue;
    ++capTriangles;
    // Half the cross product in x and y is the true area here because the cap is perpendicular to
    // z. The pieces must add up to the full unit square.
    capArea += 0.5 * std::abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
  }
  EXPECT_GT(capTriangles, 0);
  EXPECT_NEAR(capArea, 1.0, 1e-6);
  // The side diagonals add cut points: the half holds more than the whole cube's 8 points and 12 triangles.
  EXPECT_EQ(result.numPoints, 12);
  // The 12 points are 4 top corners, 4 cuts on vertical edges and 4 on side diagonals. The 20
  // triangles are 2 on top, 3 on each of the four sides and 6 for the eight-point cap.
  EXPECT_EQ(result.numTriangles, 20);
}

TEST(ClipClosedSurface, WholeOrNothing) {
  // Plane below the cube, normal towards it: the surface comes back whole, with no cap.
  const MeshResult whole = clip(qx::test::unitCube(), {0, 0, -1}, {0, 0, 1});
  // Unchanged counts show that no cut points or cap triangles were added.
  EXPECT_EQ(whole.numPoints, 8);
  EXPECT_EQ(whole.numTriangles, 12);
  EXPECT_NEAR(std::abs(qx::test::signedVolume(whole.mesh())), 1.0, 1e-9);

  struct Case {
    std::string name;
    std::array<float, 3> origin, normal;
  };
  // With the plane at z = 2 every corner has a negative value. With a zero normal every value is
  // exactly 0, which fails the strict test too, so both cases keep nothing.
  const Case empties[] = {
      {"plane above, normal away", {0, 0, 2}, {0, 0, 1}},
      {"zero normal", {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
  };
  for (const Case& c : empties) {
    SCOPED_TRACE(c.name);
    const MeshResult empty = clip(qx::test::unitCube(), c.origin, c.normal);
    EXPECT_EQ(empty.numPoints, 0);
    EXPECT_EQ(empty.numTriangles, 0);
    // An empty result is reported through the zero counts alone; the arrays must stay untouched.
    EXPECT_EQ(empty.points[0], MeshResult::kUnsetCoordinate);
    EXPECT_EQ(empty.triangles[0], MeshResult::kUnset);
  }
}

TEST(ClipClosedSurface, FailedAllocationLeavesTheOutputsAsTheyWere) {
  auto* clipClosedSurface = library().bind<ClipFn>("ClipClosedSurface");
  EXPECT_EXIT(qx::test::exitUnderMemoryCap([&] {
                MeshResult result(4);
                const float origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
                // The point count is far too large to allocate under the cap, so the call must
                // give up before it follows the null pointers. It must also handle the failure
                // itself: an exception or crash would end the child process without exit code 0.
                clipClosedSurface(nullptr, INT_MAX, nullptr, 0, origin, normal, result.points.data(),
                                  &result.numPoints, result.triangles.data(), &result.numTriangles);
                return result.numPoints == MeshResult::kUnset && result.numTriangles == MeshResult::kUnset &&
                       result.points[0] == MeshResult::kUnsetCoordinate;
              }),
              testing::ExitedWithCode(0), "");
}

TEST(ClipClosedSurface, KeptInputPointsKeepTheirExactCoordinates) {
  // Irregular coordinates: each kept input point must come back bit for bit.
  const FlatMesh box = qx::test::boxMesh({-0.1f, 0.3f, 1.0f / 3.0f}, {0.7f, 1.9f, 2.2f});
  const MeshResult result = clip(box, {0, 0, 1.5f}, {0, 0, 1});
  int kept = 0;
  for (int i = 0; i < box.numPoints(); ++i) {
    // Skips the four bottom corners at z = 1/3, leaving the four at z = 2.2 to be looked for.
    if (box.points[3 * i + 2] <= 1.5f) continue;
    // Searches by coordinates because the order of the output points is not taken for granted.
    // Stopping at the first match counts an input point once at most.
    for (int j = 0; j < result.numPoints; ++j)
      if (result.points[3 * j] == box.points[3 * i] && result.points[3 * j + 1] == box.points[3 * i + 1] &&
          result.points[3 * j + 2] == box.points[3 * i + 2]) {
        ++kept;
        break;
      }
  }
  EXPECT_EQ(kept, 4);
}

TEST(GetPlanecutOutput, PointNormalsOnlyWhenAsked) {
  const FlatMesh cube = qx::test::unitCube();
  const auto mesh = PolydataFromMesh(cube.points.data(), 8, cube.triangles.data(), 12);
  const float origin[3] = {0.5f, 0.5f, 0.5f};
  const float normal[3] = {0, 0, 1};
  // Both cuts use the same input mesh and plane, so the flag is the only difference between them.
  const auto plain = GetPlanecutOutput(mesh, origin, normal, false);
  const auto withNormals = GetPlanecutOutput(mesh, origin, normal, true);
  EXPECT_EQ(plain->GetPointData()->GetNormals(), nullptr);
  ASSERT_NE(withNormals->GetPointData()->GetNormals(), nullptr);
  EXPECT_EQ(withNormals->GetPointData()->GetNormals()->GetNumberOfTuples(), withNormals->GetNumberOfPoints());
  // Adding normals must not split points along sharp edges, as that would raise the point count
  // and change the mesh.
  EXPECT_EQ(withNormals->GetNumberOfPoints(), plain->GetNumberOfPoints());
  EXPECT_EQ(withNormals->GetNumberOfCells(), plain->GetNumberOfCells());
}

TEST(ProjectVectorOntoPlane, NormalisesBothInputsAndProjects) {
  const float halfRoot = std::sqrt(0.5f);  // each component of (2, 0, 2) normalised
  struct Case {
    std::array<float, 3> vector, normal;
    std::array<float, 3> vectorAfter, normalAfter, projection;
  };
  // The projection comes back with unit length: (0, 3, 4) becomes (0, 0.6, 0.8), losing its part
  // along z leaves (0, 0.6, 0), and that is scaled to (0, 1, 0). Zero vectors must stay zero
  // instead of turning into NaN, and a zero normal removes nothing.
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 2}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}},  // parallel: zero projection
      {{0, 3, 4}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, 1}, {0, 1, 0}},
      {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}},  // zero input
      {{2, 0, 2}, {0, 0, 0}, {halfRoot, 0, halfRoot}, {0, 0, 0}, {halfRoot, 0, halfRoot}},
  };
  // Taken by value because the function normalises both inputs in place, which a const table entry
  // would not allow.
  for (Case c : cases) {
    // Starting from 9 shows that all three components are written, even when the projection is
    // zero.
    float projection[3] = {9, 9, 9};
    ProjectVectorOntoPlane(c.vector.data(), c.normal.data(), projection);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(c.vector[k], c.vectorAfter[k]);
      EXPECT_FLOAT_EQ(c.normal[k], c.normalAfter[k]);
      EXPECT_FLOAT_EQ(projection[k], c.projection[k]);
    }
  }
}

TEST(ArbitraryRotateAroundAxis, TurnsAboutTheLineThroughTheCentre) {
  struct Case {
    double angle;
    std::array<float, 3> axis;
    std::array<double, 3> expected;  // image of (2, 0, 0) about the centre (1, 0, 0)
  };
  // Relative to the centre the point is (1, 0, 0). A turn of 90 degrees about z gives (0, 1, 0),
  // and adding the centre back gives (1, 1, 0). A zero axis leaves the point where it is.
  const Case cases[] = {
      {90, {0, 0, 1}, {1, 1, 0}},
      {90, {0, 0, 5}, {1, 1, 0}},  // axis length is irrelevant
      {-90, {0, 0, 1}, {1, -1, 0}},
      {180, {0, 1, 0}, {0, 0, 0}},
      {0, {0, 0, 1}, {2, 0, 0}},
      {90, {0, 0, 0}, {2, 0, 0}},
  };
  const float center[3] = {1, 0, 0};
  for (const Case& c : cases) {
    // A fresh transform for each case, since the helper adds to what the transform holds and turns
    // would otherwise pile up.
    auto transform = vtkSmartPointer<vtkTransform>::New();
    ArbitraryRotateAroundAxis(transform, center, c.axis.data(), c.angle);
    double p[3] = {2, 0, 0};
    transform->TransformPoint(p, p);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.expected[k], 1e-12);
  }
}

TEST(ArbitraryRotateAroundAxis, ActsAfterWhatTheTransformAlreadyHolds) {
  auto transform = vtkSmartPointer<vtkTransform>::New();
  transform->Translate(1, 0, 0);  // pre-multiply mode; the helper switches to post-multiply
  const float center[3] = {0, 0, 0};
  const float axis[3] = {0, 0, 1};
  // The order matters: turning first would take (1, 0, 0) to (0, 1, 0), and the shift would then
  // give (1, 1, 0) instead of (0, 2, 0).
  ArbitraryRotateAroundAxis(transform, center, axis, 90);
  double p[3] = {1, 0, 0};
  transform->TransformPoint(p, p);  // moved to (2, 0, 0) first, then turned to (0, 2, 0)
  EXPECT_NEAR(p[0], 0, 1e-12);
  EXPECT_NEAR(p[1], 2, 1e-12);
  EXPECT_NEAR(p[2], 0, 1e-12);
}
