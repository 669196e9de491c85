// Plane-cut validation (necessity, completeness) and the proposed correction, through the exports.
#include <gtest/gtest.h>

#include <vtkMath.h>
#include <vtkOBBTree.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library_loader.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_bottom.h"
#include "test_meshes.h"

namespace {

using qx::test::FlatMesh;
using Vec3f = std::array<float, 3>;

using VerdictFn = bool(const float*, int, const int*, int, const float*, const float*);
using CorrectFn = void(const float*, int, const int*, int, const float*, int, const int*, int, bool, double, float*,
                       float*);

const qx::test::LoadedLibrary& library() {
  static const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  return lib;
}

bool verdict(const char* name, const FlatMesh& mesh, const Vec3f& origin, const Vec3f& normal) {
  auto* fn = library().bind<VerdictFn>(name);
  return fn(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), origin.data(),
            normal.data());
}

bool necessity(const FlatMesh& mesh, const Vec3f& origin, const Vec3f& normal) {
  return verdict("IsValidPlaneCutByNecessity", mesh, origin, normal);
}

bool completeness(const FlatMesh& mesh, const Vec3f& origin, const Vec3f& normal) {
  return verdict("IsValidPlaneCutByCompleteness", mesh, origin, normal);
}

vtkSmartPointer<vtkPolyData> polydataOf(const FlatMesh& mesh) {
  return PolydataFromMesh(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles());
}

// A flat block with its grid bottom at z = 0, and a bar whose bottom face is bevelled.
const FlatMesh kBlock = qx::test::gridBox({0, 0, 0}, {20, 16, 6}, 4);
const FlatMesh kBevelledBar = qx::test::gridBox({0, 0, 0}, {40, 16, 8}, 8, 1.5f);

}  // namespace

TEST(IsValidPlaneCutByNecessity, BoxCornersMustLieStrictlyOnTheNormalSide) {
  struct Case {
    std::string name;
    Vec3f origin, normal;
    bool expected;
  };
  const Case cases[] = {
      {"far below, normal towards the model", {0, 0, -50}, {0, 0, 1}, true},
      {"far below, normal away", {0, 0, -50}, {0, 0, -1}, false},
      {"normal scaled down", {0, 0, -50}, {0, 0, 1e-3f}, true},
      {"normal scaled up", {0, 0, -50}, {0, 0, 1e3f}, true},
      {"through the middle", {10, 8, 3}, {0, 0, 1}, false},
      {"far to the side", {-30, 0, 0}, {1, 0.2f, 0.1f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(necessity(kBlock, c.origin, c.normal), c.expected);
  }
}

TEST(IsValidPlaneCutByNecessity, PlaneThroughTheBoxCornerIsNotStrict) {
  double corner[3], maxAxis[3], midAxis[3], minAxis[3], size[3];
  auto tree = vtkSmartPointer<vtkOBBTree>::New();
  tree->ComputeOBB(polydataOf(kBlock), corner, maxAxis, midAxis, minAxis, size);
  // Normal from the corner towards the box centre: every box vertex but the corner is ahead.
  Vec3f normal;
  for (int k = 0; k < 3; ++k) normal[k] = static_cast<float>(maxAxis[k] + midAxis[k] + minAxis[k]);
  const Vec3f atCorner = {float(corner[0]), float(corner[1]), float(corner[2])};
  Vec3f behind;
  for (int k = 0; k < 3; ++k) behind[k] = atCorner[k] - 0.01f * normal[k];
  ASSERT_EQ(static_cast<double>(atCorner[0]), corner[0]);  // the grid's corner is a float
  EXPECT_FALSE(necessity(kBlock, atCorner, normal));
  EXPECT_TRUE(necessity(kBlock, behind, normal));
}

TEST(IsValidPlaneCutByNecessity, NoSurfaceNoValidCut) {
  const FlatMesh empty;
  FlatMesh pointsOnly;
  pointsOnly.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  for (const FlatMesh* mesh : {&empty, static_cast<const FlatMesh*>(&pointsOnly)}) EXPECT_FALSE(necessity(*mesh, {0, 0, -50}, {0, 0, 1}));
}

TEST(IsValidPlaneCutByCompleteness, BottomMustLieInThePartBelowThePlane) {
  struct Case {
    std::string name;
    Vec3f origin, normal;
    bool expected;
  };
  const Case cases[] = {
      {"plane above the model, normal away", {0, 0, 20}, {0, 0, 1}, true},
      {"plane above, unnormalised normal", {0, 0, 20}, {0, 0, 4}, true},
      {"plane just above the bevel", {0, 0, 1.25f}, {0, 0, 1}, true},
      {"plane beyond the bottom end", {0, 0, -5}, {0, 0, 1}, false},
      {"plane through the middle of the bottom", {20, 8, 0}, {1, 0.0137f, 0.05f}, false},
      {"plane through the bottom face", {0, 0, 0.5f}, {0, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(completeness(kBevelledBar, c.origin, c.normal), c.expected);
  }
}

TEST(IsValidPlaneCutByCompleteness, NinetyPercentIsNotEnough) {
  // Bar whose bottom cluster has a multiple of ten points; a steep plane, its normal still
  // upwards along the minor axis, leaves a chosen number of them below it.
  const FlatMesh bar = qx::test::gridBox({0, 0, 0}, {40, 16, 8}, 6, 1.0f);
  const Vec3f normal = {1, 0.0137f, 0.05f};
  auto bottomPoints = vtkSmartPointer<vtkPoints>::New();
  DetectBottom(polydataOf(bar), normal.data(), bottomPoints);
  const int total = static_cast<int>(bottomPoints->GetNumberOfPoints());
  ASSERT_GT(total, 0);
  ASSERT_EQ(total % 10, 0) << "fixture no longer gives a bottom of a multiple of ten points";

  std::vector<double> heights;  // signed distance along the normal, up to its length
  for (int i = 0; i < total; ++i) {
    const double* p = bottomPoints->GetPoint(i);
    heights.push_back(p[0] * normal[0] + p[1] * normal[1] + p[2] * normal[2]);
  }
  std::sort(heights.begin(), heights.end());
  const double normSquared = double(normal[0]) * normal[0] + double(normal[1]) * normal[1] + double(normal[2]) * normal[2];
  auto planeBelowCount = [&](int kept) {
    // Plane midway between the kept-th and the next bottom point along the normal.
    const double level = 0.5 * (heights[kept - 1] + heights[kept]);
    EXPECT_GT(heights[kept] - heights[kept - 1], 1e-3);
    Vec3f origin;
    for (int k = 0; k < 3; ++k) origin[k] = static_cast<float>(level * normal[k] / normSquared);
    return completeness(bar, origin, normal);
  };
  const int ninety = total * 9 / 10;
  EXPECT_FALSE(planeBelowCount(ninety));
  EXPECT_TRUE(planeBelowCount(ninety + 1));
}

TEST(IsValidPlaneCutByCompleteness, EmptyMeshIsNeverComplete) {
  EXPECT_FALSE(completeness(FlatMesh{}, {0, 0, 20}, {0, 0, 1}));
}

TEST(AutoCorrectPlanecut, ProposesAPlaneAlongTheMinorAxisFromTheExtremeCorner) {
  // The box [0, 40] x [0, 16] x [0, 8] turned by 30 degrees about x: its principal axes are its
  // edges, longest first, so the minor axis is m = (0, -sin 30, cos 30), which leans against +y.
  // The extreme corner is a vertex of the face at the end against the reference direction: the
  // turned top face (z = 8) for +y, the turned bottom face for -y. Which of that face's four
  // vertices depends on the eigen-solver's signs for the two longer axes.
  const double turn = vtkMath::Pi() / 6;
  const double cosTurn = std::cos(turn), sinTurn = std::sin(turn);
  const auto turned = [&](double x, double y, double z) {
    return std::array<double, 3>{x, y * cosTurn - z * sinTurn, y * sinTurn + z * cosTurn};
  };
  FlatMesh box = qx::test::gridBox({0, 0, 0}, {40, 16, 8}, 4);
  for (std::size_t i = 0; i < box.points.size(); i += 3) {
    const auto p = turned(box.points[i], box.points[i + 1], box.points[i + 2]);
    for (int k = 0; k < 3; ++k) box.points[i + k] = static_cast<float>(p[k]);
  }
  const std::array<double, 3> minor = turned(0, 0, 1);
  auto* correct = library().bind<CorrectFn>("AutoCorrectPlanecut");
  const FlatMesh other = qx::test::unitCube();
  const FlatMesh unrelated = qx::test::gridBox({-5, 2, 0}, {1, 3, 9}, 3);

  Vec3f normalFor[2];
  for (const bool positiveY : {true, false}) {
    const double faceZ = positiveY ? 8 : 0;
    for (const double offset : {0.0, 2.5, -1.25}) {
      for (const FlatMesh* second : {&other, &unrelated}) {
        SCOPED_TRACE(testing::Message() << "positiveY " << positiveY << " offset " << offset);
        Vec3f origin{}, normal{};
        correct(box.points.data(), box.numPoints(), box.triangles.data(), box.numTriangles(), second->points.data(),
                second->numPoints(), second->triangles.data(), second->numTriangles(), positiveY, offset,
                origin.data(), normal.data());
        // The normal is the minor axis, one way round or the other.
        EXPECT_NEAR(std::abs(normal[0] * minor[0] + normal[1] * minor[1] + normal[2] * minor[2]), 1.0, 1e-6);
        normalFor[positiveY] = normal;
        // The origin lies `offset` from the corner, against the normal.
        double nearest = 1e30;
        for (const double x : {0, 40})
          for (const double y : {0, 16}) {
            const auto vertex = turned(x, y, faceZ);
            double distance2 = 0;
            for (int k = 0; k < 3; ++k) distance2 += std::pow(origin[k] + offset * normal[k] - vertex[k], 2);
            nearest = std::min(nearest, std::sqrt(distance2));
          }
        EXPECT_LT(nearest, 1e-4);
      }
    }
  }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(normalFor[false][k], -normalFor[true][k]);
}

TEST(AutoCorrectPlanecut, TheTwoReferenceDirectionsGiveOppositeNormals) {
  auto* correct = library().bind<CorrectFn>("AutoCorrectPlanecut");
  Vec3f normals[2], origins[2];
  for (int positive = 0; positive < 2; ++positive)
    correct(kBlock.points.data(), kBlock.numPoints(), kBlock.triangles.data(), kBlock.numTriangles(), nullptr, 0,
            nullptr, 0, positive == 1, 0.0, origins[positive].data(), normals[positive].data());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(normals[0][k], -normals[1][k]);
  EXPECT_NEAR(std::abs(normals[1][2]), 1.0f, 1e-6f);  // the block's minor axis is its height
}
