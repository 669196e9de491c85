// Boolean operations on closed meshes and hole filling.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "library_loader.h"
#include "test_meshes.h"

namespace {

using namespace qx::test;

using Boolean = bool(const float*, int, const int*, int, const float*, int, const int*, int, int, float*, int*, int*,
                     int*);
using Fill = void(const float*, int, const int*, int, float*, int*, int*, int*);

// Edges without exactly one partner running the other way, with corners matched by position:
// 0 for a closed, consistently oriented surface.
int OpenEdges(const FlatMesh& mesh) {
  // The helper pairs edges by the key the lambda returns, so two points with identical coordinates
  // but different ids count as one corner.
  return static_cast<int>(unpairedEdgeCount(mesh.triangles.data(), mesh.triangles.size() / 3, [&](int id) {
    const float* p = &mesh.points[3 * static_cast<std::size_t>(id)];
    return std::array<float, 3>{p[0], p[1], p[2]};
  }));
}

// The pointers are bound from lib_ in their initialisers, so lib_ has to stay declared before
// them.
class MeshEditing : public ::testing::Test {
 protected:
  // The export receives no buffer capacity, so the caller must size `out` for the largest result
  // it expects.
  bool boolean(const FlatMesh& a, const FlatMesh& b, int operation, Output& out) {
    return boolean_(a.points.data(), a.numPoints(), a.triangles.data(), a.numTriangles(), b.points.data(),
                    b.numPoints(), b.triangles.data(), b.numTriangles(), operation, out.points.data(), &out.numPoints,
                    out.triangles.data(), &out.numTriangles);
  }
  Output fill(const FlatMesh& mesh) {
    Output out(64);
    fill_(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), out.points.data(),
          &out.numPoints, out.triangles.data(), &out.numTriangles);
    return out;
  }
  qx::test::LoadedLibrary lib_{QX_LIB_QUORVIX_VTK_WRAPPER};
  Boolean* boolean_ = lib_.bind<Boolean>("BooleanOperation");
  Fill* fill_ = lib_.bind<Fill>("FillHoles");
};

TEST_F(MeshEditing, BooleanOfOverlappingCubesIsClosedWithTheExpectedVolume) {
  // The cubes share a region of side 0.5, whose volume is 0.125. The union is therefore 1 + 1 -
  // 0.125 = 1.875 and the difference 1 - 0.125 = 0.875.
  const FlatMesh a = cubeMesh({0, 0, 0}, 1);
  const FlatMesh b = cubeMesh({0.5f, 0.5f, 0.5f}, 1);
  struct Case {
    const char* name;
    int operation;
    double volume;
  };
  const Case cases[] = {{"union", 1, 1.875}, {"intersection", 2, 0.125}, {"difference", 3, 0.875}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Output out(256);
    ASSERT_TRUE(boolean(a, b, c.operation, out));
    // An empty result has no open edges, so without this assertion the closedness check could pass
    // on nothing.
    ASSERT_GT(out.numTriangles, 0);
    const FlatMesh result = out.mesh();
    EXPECT_NEAR(signedVolume(result), c.volume, 1e-5);
    EXPECT_EQ(OpenEdges(result), 0);
  }
}

TEST_F(MeshEditing, BooleanRejectsUnknownCodesWithoutWriting) {
  const FlatMesh a = cubeMesh({0, 0, 0}, 1);
  const FlatMesh b = cubeMesh({0.5f, 0.5f, 0.5f}, 1);
  // 0 and 4 are the direct neighbours of the accepted codes 1 to 3. A rejected call must leave
  // even the counts at the marker, unlike an accepted call with an empty result, which writes
  // zeros.
  for (int code : {0, 4, -1, 1000}) {
    SCOPED_TRACE(code);
    Output out(64);
    EXPECT_FALSE(boolean(a, b, code, out));
    EXPECT_EQ(out.numPoints, Output::kMarker);
    EXPECT_EQ(out.numTriangles, Output::kMarker);
    EXPECT_TRUE(out.untouched());
  }
}

// When the surfaces do not meet, the call still returns true and writes zero counts, for union and
// difference as well as for intersection.
TEST_F(MeshEditing, BooleanOfDisjointCubesIsEmpty) {
  const FlatMesh a = cubeMesh({0, 0, 0}, 1);
  const FlatMesh b = cubeMesh({5, 5, 5}, 1);
  for (int code : {1, 2, 3}) {
    SCOPED_TRACE(code);
    Output out(64);
    EXPECT_TRUE(boolean(a, b, code, out));
    EXPECT_EQ(out.numPoints, 0);
    EXPECT_EQ(out.numTriangles, 0);
  }
}

TEST_F(MeshEditing, FillHolesClosesSmallHolesAndLeavesLargeOnes) {
  struct Case {
    const char* name;
    float size;
    int expectedTriangles;
  };
  // A cube without its top face: the hole's bounding sphere has radius size / sqrt(2).
  const Case cases[] = {{"small hole", 1, 12}, {"hole beyond the limit", 2000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlatMesh open = cubeMesh({0, 0, 0}, c.size);
    // Indices 6 to 11 are the third and fourth triangles, so 10 of 12 remain. The hole's radius is
    // about 0.71 for size 1 and about 1414 for size 2000; only the first gets its two triangles
    // back.
    open.triangles.erase(open.triangles.begin() + 6, open.triangles.begin() + 12);  // z = top face
    const Output out = fill(open);
    EXPECT_EQ(out.numPoints, 8);
    ASSERT_EQ(out.numTriangles, c.expectedTriangles);
    const FlatMesh result = out.mesh();
    // Input cells come first, in order.
    EXPECT_EQ(std::vector<int>(result.triangles.begin(), result.triangles.begin() + 30),
              std::vector<int>(open.triangles.begin(), open.triangles.end()));
    if (c.expectedTriangles == 12) {
      EXPECT_EQ(OpenEdges(result), 0);
      EXPECT_NEAR(signedVolume(result), 1.0, 1e-6);
    }
  }
}

TEST_F(MeshEditing, FillHolesKeepsClosedAndEmptyMeshes) {
  const FlatMesh cube = cubeMesh({0, 0, 0}, 1);
  const Output closed = fill(cube);
  EXPECT_EQ(closed.numPoints, 8);
  EXPECT_EQ(closed.mesh().triangles, cube.triangles);

  // Points without triangles come back as zero points too, so the output counts do not simply echo
  // the input.
  const FlatMesh pointsOnly = {cube.points, {}};
  for (const FlatMesh& empty : {FlatMesh{}, pointsOnly}) {
    const Output out = fill(empty);
    EXPECT_EQ(out.numPoints, 0);
    EXPECT_EQ(out.numTriangles, 0);
  }
}

}  // namespace
