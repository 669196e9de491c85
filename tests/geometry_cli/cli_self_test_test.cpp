// The driver's developer self-test, which the program never calls, run in-process.
#include "cli_fixture.h"
#include "manifest_union.h"
#include "mesh_files.h"

namespace qx::test {
namespace {

// Writes two overlapping cubes under the names the self-test looks for, calls it on the scratch
// folder and checks both its printed lines and the volume of the mesh it saves, 2 - 0.125 = 1.875.
TEST_F(GeometryCliFixture, SelfTestUnitesAAndBIntoC) {
  writeText(path("A.stl"), binaryStlBytes(unitCube()));
  writeText(path("B.stl"), binaryStlBytes(unitCube(.5, .5, .5)));
  testing::internal::CaptureStdout();
  test_boolean_operation(dir_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "test_boolean_operation() STARTED\ntest_boolean_operation() FINISHED\n");

  FlatMesh united;
  ASSERT_TRUE(geometry::readMeshFile(path("C.stl"), united));
  EXPECT_NEAR(enclosedVolume(united.points.data(), united.triangles.data(), united.triangleCount()), 1.875,
              1e-12);
}

}  // namespace
}  // namespace qx::test
