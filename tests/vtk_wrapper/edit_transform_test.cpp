// Lists of scalings, rotations and translations applied in order.
#include <gtest/gtest.h>

#include <vector>

#include "library_loader.h"
#include "test_meshes.h"

namespace {

using namespace qx::test;

using Concatenate = bool(const float*, int, const int*, int, const int*, int, const float*, float*, int*, int*, int*);

// lib_ must stay ahead of concatenate_, whose initialiser binds through it.
class TransformList : public ::testing::Test {
 protected:
  qx::test::LoadedLibrary lib_{QX_LIB_QUORVIX_VTK_WRAPPER};
  Concatenate* concatenate_ = lib_.bind<Concatenate>("ConcatenateTransformations");
};

// The values are one flat list consumed from the front: codes 1 and 3 take three each, code 2
// takes seven (centre, axis, angle in degrees). An unknown code must consume none, or later
// operations would read shifted values.
TEST_F(TransformList, OperationsApplyInListOrderAndUnknownCodesTakeNoValues) {
  // One triangle whose first corner is (1, 0, 0).
  const FlatMesh triangle = {{1, 0, 0, 2, 0, 0, 1, 1, 0}, {0, 1, 2}};
  struct Case {
    const char* name;
    std::vector<int> codes;
    std::vector<float> params;
    std::vector<float> expectedFirstPoint;
  };
  // Order shows in the x coordinate: scale then translate gives 1 * 2 + 1 = 3, translate then
  // scale gives (1 + 1) * 2 = 4. With the skipped code 0, (1, 0, 0) moves to (2, 2, 3) and doubles
  // to (4, 4, 6).
  const Case cases[] = {
      {"no operation", {}, {}, {1, 0, 0}},
      {"translate, skip, scale", {3, 0, 1}, {1, 2, 3, 2, 2, 2}, {4, 4, 6}},
      {"scale then translate", {1, 3}, {2, 2, 2, 1, 0, 0}, {3, 0, 0}},
      {"translate then scale", {3, 1}, {1, 0, 0, 2, 2, 2}, {4, 0, 0}},
      {"unknown codes anywhere", {-1, 7, 3, 4}, {1, 0, 0}, {2, 0, 0}},
      {"rotation about an axis through a centre", {2}, {0, 0, 0, 0, 0, 1, 90}, {0, 1, 0}},
      {"rotation then translation", {2, 3}, {1, 0, 0, 0, 0, 1, 90, 0, 0, 5}, {1, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Output out(8);
    const bool ok = concatenate_(triangle.points.data(), 3, triangle.triangles.data(), 1, c.codes.data(),
                                 static_cast<int>(c.codes.size()), c.params.data(), out.points.data(),
                                 &out.numPoints, out.triangles.data(), &out.numTriangles);
    EXPECT_TRUE(ok);
    ASSERT_EQ(out.numPoints, 3);
    ASSERT_EQ(out.numTriangles, 1);
    // Transformations move points but must leave the corner indices, and so the winding, as they
    // were.
    EXPECT_EQ(out.mesh().triangles, triangle.triangles);
    // The tolerance is needed for the rotations, where the cosine of 90 degrees does not come out
    // as exactly zero.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.points[k], c.expectedFirstPoint[k], 1e-6) << k;
  }
}

// The first corner is the rotation centre and cannot show a turn, so the other two corners are
// checked as well.
TEST_F(TransformList, RotationAboutOffsetCentreMovesTheSecondCorner) {
  const FlatMesh triangle = {{1, 0, 0, 2, 0, 0, 1, 1, 0}, {0, 1, 2}};
  const std::vector<int> codes = {2};
  const std::vector<float> params = {1, 0, 0, 0, 0, 1, 90};
  Output out(8);
  ASSERT_TRUE(concatenate_(triangle.points.data(), 3, triangle.triangles.data(), 1, codes.data(), 1, params.data(),
                           out.points.data(), &out.numPoints, out.triangles.data(), &out.numTriangles));
  // For the third corner, the offset from the centre is (0, 1, 0), which turns to (-1, 0, 0);
  // adding the centre back gives the origin.
  const float expected[] = {1, 0, 0, 1, 1, 0, 0, 0, 0};  // centre fixed, (2,0,0) -> (1,1,0), (1,1,0) -> (0,0,0)
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(out.points[k], expected[k], 1e-6) << k;
}

TEST_F(TransformList, ClosedMeshKeepsItsCellsAndScalesItsVolume) {
  const FlatMesh cube = cubeMesh({0, 0, 0}, 1);
  const std::vector<int> codes = {1, 3};
  // Three scale factors for code 1, then the offset for code 3. Unequal factors reveal a mix-up of
  // axes that a uniform scale would hide.
  const std::vector<float> params = {2, 3, 4, -1, -1, -1};
  Output out(16);
  ASSERT_TRUE(concatenate_(cube.points.data(), cube.numPoints(), cube.triangles.data(), cube.numTriangles(),
                           codes.data(), 2, params.data(), out.points.data(), &out.numPoints, out.triangles.data(),
                           &out.numTriangles));
  // Still 8 points for the cube, so corners shared between faces are neither split nor merged.
  EXPECT_EQ(out.numPoints, 8);
  EXPECT_EQ(out.mesh().triangles, cube.triangles);
  // The unit volume grows by 2 * 3 * 4 = 24 and the translation leaves it unchanged; the positive
  // sign also shows that the faces were not turned inside out.
  EXPECT_NEAR(signedVolume(out.mesh()), 24.0, 1e-5);
}

}  // namespace
