// Results of the three entry points: closed, outward-facing, with the exact expected volume.
#include <cstring>
#include <vector>

#include "boolean_library.h"

namespace qx::test {
namespace {

using geometry::cube;
using geometry::FlatMesh;

// One row is one call. The order of the operands matters for Call::Difference, which takes the
// second mesh away from the first.
struct ResultCase {
  const char* name;
  Call call;
  std::vector<FlatMesh> operands;
  double volume;
  int pointN = -1;  // expected counts where the result's triangulation is determined
  int triangleN = -1;
};

std::vector<ResultCase> resultCases() {
  const FlatMesh none;
  return {
      {"OverlappingCubes", Call::Union, {unitCube(), unitCube(.5, .5, .5)}, 1.875},
      {"ThreeOverlappingCubes", Call::UnionOfThree,
       {unitCube(), unitCube(.5, .5, .5), unitCube(.25, -.625, .375)}, 2.69921875},
      {"DifferenceOfOverlappingCubes", Call::Difference, {unitCube(), unitCube(.5, .5, .5)}, 0.875},
      {"CubesSharingAFace", Call::Union, {unitCube(), unitCube(1, 0, 0)}, 2.0},
      {"CubesTouchingAtAVertex", Call::Union, {unitCube(), unitCube(1, 1, 1)}, 2.0},
      {"CubesWithOverlappingCoplanarFaces", Call::Union, {unitCube(), unitCube(.5, 0, 0)}, 1.5},
      {"DifferenceWithCoplanarFaces", Call::Difference, {unitCube(), unitCube(.5, 0, 0)}, 0.5},
      {"DisjointCubes", Call::Union, {unitCube(), unitCube(3, 0, 0)}, 2.0, 16, 24},
      {"NestedCubes", Call::Union, {cube({-1, -1, -1}, 3), unitCube()}, 27.0, 8, 12},
      {"SubtractEverything", Call::Difference, {unitCube(), cube({-1, -1, -1}, 3)}, 0.0, 0, 0},
      {"EmptySecondOperand", Call::Union, {unitCube(), none}, 1.0, 8, 12},
      {"EmptyFirstOperand", Call::Union, {none, unitCube()}, 1.0, 8, 12},
      {"BothEmpty", Call::Union, {none, none}, 0.0, 0, 0},
      {"EmptyMiddleOfThree", Call::UnionOfThree, {unitCube(), none, unitCube(.5, .5, .5)}, 1.875},
      {"SubtractEmpty", Call::Difference, {unitCube(), none}, 1.0, 8, 12},
      {"SubtractFromEmpty", Call::Difference, {none, unitCube()}, 0.0, 0, 0},
  };
}

class BooleanResults : public testing::TestWithParam<ResultCase> {};

TEST_P(BooleanResults, ClosedWithExpectedVolumeAndNothingPrinted) {
  ResultCase c = GetParam();
  OwnedResult out;
  const std::string printed = capturedStdout([&] { runCall(booleanLibrary(), c.call, c.operands, out.record, false); });

  EXPECT_EQ(printed, "");
  const Mesh3Data& result = out.record;
  // A result without triangles must still come with two non-null arrays: rows such as BothEmpty
  // expect zero counts and pass through here too.
  ASSERT_NE(result.points, nullptr);
  ASSERT_NE(result.triangles, nullptr);
  // pointN switches on both comparisons, so a row that sets it must set triangleN as well; a -1
  // left there would become 4294967295 in the cast.
  if (c.pointN >= 0) {
    EXPECT_EQ(result.pointN, uint32_t(c.pointN));
    EXPECT_EQ(result.triangleN, uint32_t(c.triangleN));
  }
  // An index out of range ends the test here, before enclosedVolume looks up corners through it.
  // Without triangles the loop does nothing.
  for (uint32_t i = 0; i < 3 * result.triangleN; ++i) ASSERT_LT(result.triangles[i], result.pointN);
  EXPECT_TRUE(isClosedAndOriented(result));
  EXPECT_NEAR(enclosedVolume(result), c.volume, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(GeometryTool, BooleanResults, testing::ValuesIn(resultCases()), CaseName());

// Vertices that no triangle uses are ordinary in host meshes: the operation ignores them and gives
// the same arrays as for the operands without them.
FlatMesh withPoint(FlatMesh mesh, double x, double y, double z) {
  // Appending keeps the numbers of the existing vertices, so the triangles stay valid as they are.
  mesh.points.insert(mesh.points.end(), {x, y, z});
  return mesh;
}

FlatMesh withPointFirst(FlatMesh mesh) {
  mesh.points.insert(mesh.points.begin(), {0.5, 0.5, 0.5});
  // The new point takes number 0 and moves the others up by one: a triangle 0, 2, 1 has to become
  // 1, 3, 2 to keep its corners.
  for (uint32_t& index : mesh.triangles) ++index;
  return mesh;
}

// The intake leaves out a triangle that names a missing vertex; its one existing corner of its own
// is then used by nothing.
FlatMesh withOrphanedVertex(FlatMesh mesh) {
  mesh = withPoint(mesh, 2, 2, 2);
  // A cube of 8 points has 9 by now, so the triangle is 8, 0, 9: 9 does not exist, 8 is the point
  // just added and 0 is a corner of the cube. The point must be added first, or pointCount() - 1
  // would name a cube corner.
  mesh.triangles.insert(mesh.triangles.end(), {mesh.pointCount() - 1, 0, mesh.pointCount()});
  return mesh;
}

// Both lists must hold the same solids in the same order, since the results are compared byte for
// byte.
struct UnusedVertexCase {
  const char* name;
  Call call;
  std::vector<FlatMesh> operands;  // with unused vertices
  std::vector<FlatMesh> plain;     // the same without them
};

std::vector<UnusedVertexCase> unusedVertexCases() {
  const FlatMesh none;
  return {
      {"CubePlusOnePoint", Call::Union, {withPoint(unitCube(), 5, 5, 5), unitCube(.5, .5, .5)},
       {unitCube(), unitCube(.5, .5, .5)}},
      {"PointBelowEverything", Call::Union, {unitCube(), withPoint(unitCube(.5, .5, .5), -5, -5, -5)},
       {unitCube(), unitCube(.5, .5, .5)}},
      {"PointNumberedFirst", Call::Difference, {withPointFirst(unitCube()), withPointFirst(unitCube(.5, .5, .5))},
       {unitCube(), unitCube(.5, .5, .5)}},
      {"VertexOrphanedByADroppedTriangle", Call::UnionOfThree,
       {unitCube(), unitCube(.5, .5, .5), withOrphanedVertex(unitCube(.25, -.625, .375))},
       {unitCube(), unitCube(.5, .5, .5), unitCube(.25, -.625, .375)}},
      {"BesideAnEmptyOperand", Call::Union, {withPoint(unitCube(), 5, 5, 5), none}, {unitCube(), none}},
      {"OnlyUnusedVertices", Call::Difference, {unitCube(), FlatMesh{{1, 2, 3, 4, 5, 6}, {}}}, {unitCube(), none}},
  };
}

class UnusedVertices : public testing::TestWithParam<UnusedVertexCase> {};

TEST_P(UnusedVertices, AreIgnored) {
  UnusedVertexCase c = GetParam();
  OwnedResult withUnused, plain;
  runCall(booleanLibrary(), c.call, c.operands, withUnused.record, false);
  runCall(booleanLibrary(), c.call, c.plain, plain.record, false);

  // Two empty results would match without showing anything, so the plain call must give triangles.
  ASSERT_NE(plain.record.triangleN, 0u);
  ASSERT_EQ(withUnused.record.pointN, plain.record.pointN);
  ASSERT_EQ(withUnused.record.triangleN, plain.record.triangleN);
  // The counts are known to be equal here, so memcmp stays inside both arrays. It compares bits,
  // which also fixes the order of the points and tells 0.0 from -0.0.
  EXPECT_EQ(std::memcmp(withUnused.record.points, plain.record.points, 3 * sizeof(double) * plain.record.pointN), 0);
  EXPECT_EQ(std::memcmp(withUnused.record.triangles, plain.record.triangles,
                        3 * sizeof(uint32_t) * plain.record.triangleN),
            0);
}

INSTANTIATE_TEST_SUITE_P(GeometryTool, UnusedVertices, testing::ValuesIn(unusedVertexCases()), CaseName());

// Spheres meet along curves whose points are not doubles. The union of three keeps the exact
// intermediate; two calls of the union of two round in between. Both give one closed surface of
// the same volume, larger than any one sphere.
TEST(GeometryToolSpheres, UnionOfThreeAgreesWithTwoSteps) {
  // The centres are about 0.71, 0.70 and 0.67 apart, so spheres of radius 1 overlap in every pair.
  const std::vector<FlatMesh> spheres = {geometry::uvSphere({0, 0, 0}, 1, 24, 48),
                                         geometry::uvSphere({0.7, 0.1, 0}, 1, 24, 48),
                                         geometry::uvSphere({0.3, 0.6, 0.2}, 1, 24, 48)};
  std::vector<FlatMesh> operands = spheres;
  OwnedResult direct;
  runCall(booleanLibrary(), Call::UnionOfThree, operands, direct.record, false);

  std::vector<FlatMesh> firstStep = {spheres[0], spheres[1]};
  OwnedResult intermediate;
  runCall(booleanLibrary(), Call::Union, firstStep, intermediate.record, false);
  const Mesh3Data& ab = intermediate.record;
  // The iterator pairs copy the first result, three values per point and per triangle, into a mesh
  // of its own. Its coordinates are the rounded doubles the caller received.
  std::vector<FlatMesh> secondStep = {
      FlatMesh{{ab.points, ab.points + 3 * ab.pointN}, {ab.triangles, ab.triangles + 3 * ab.triangleN}}, spheres[2]};
  OwnedResult stepwise;
  runCall(booleanLibrary(), Call::Union, secondStep, stepwise.record, false);

  // An empty mesh counts as closed, so the next check alone would let an empty union pass.
  ASSERT_GT(direct.record.triangleN, 0u);
  EXPECT_TRUE(isClosedAndOriented(direct.record));
  const double volume = enclosedVolume(direct.record);
  // Measured on the mesh itself, because flat facets enclose less than the 4/3 pi of a true unit
  // sphere.
  const double oneSphere =
      enclosedVolume(spheres[0].points.data(), spheres[0].triangles.data(), spheres[0].triangleCount());
  EXPECT_GT(volume, oneSphere);
  // The tolerance grows with the volume and leaves room for the rounding between the two steps.
  EXPECT_NEAR(volume, enclosedVolume(stepwise.record), 1e-9 * volume);
}

}  // namespace
}  // namespace qx::test
