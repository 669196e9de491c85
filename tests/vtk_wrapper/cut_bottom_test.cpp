// Principal axes with the extreme corner, and bottom detection by k-means of point normals.
#include <gtest/gtest.h>

#include <vtkFloatArray.h>
#include <vtkPointData.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_bottom.h"
#include "test_meshes.h"

namespace {

using qx::test::FlatMesh;
using Vec = std::array<double, 3>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

vtkSmartPointer<vtkPolyData> polydataOf(const FlatMesh& mesh) {
  return PolydataFromMesh(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles());
}

vtkSmartPointer<vtkPoints> pointsOf(const std::vector<Vec>& values) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (const Vec& v : values) points->InsertNextPoint(v.data());
  return points;
}

Vec pointAt(vtkPoints* points, vtkIdType i) {
  Vec p;
  points->GetPoint(i, p.data());
  return p;
}

// A slab stand-in: points at (i, 0, 0) carrying the given point normals, no cells.
vtkSmartPointer<vtkPolyData> pointsWithNormals(const std::vector<Vec>& normals) {
  auto slab = vtkSmartPointer<vtkPolyData>::New();
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto normalArray = vtkSmartPointer<vtkFloatArray>::New();
  normalArray->SetNumberOfComponents(3);
  for (size_t i = 0; i < normals.size(); ++i) {
    points->InsertNextPoint(double(i), 0, 0);
    normalArray->InsertNextTuple(normals[i].data());
  }
  slab->SetPoints(points);
  slab->GetPointData()->SetNormals(normalArray);
  return slab;
}

// Flat slab 20 x 16 x 6: major axis x, minor axis z.
const FlatMesh kFlatBox = qx::test::gridBox({0, 0, 0}, {20, 16, 6}, 4);

}  // namespace

TEST(PCAStatistics, AxesAreUnitPrincipalDirections) {
  double major[3], minor[3], corner[3];
  const float direction[3] = {0, 0, 1};
  PCAStatistics(polydataOf(kFlatBox), direction, major, minor, corner);
  EXPECT_NEAR(std::abs(major[0]), 1.0, 1e-9);
  EXPECT_NEAR(std::abs(minor[2]), 1.0, 1e-9);
}

TEST(PCAStatistics, CornerLiesAtTheEndAgainstTheDirection) {
  struct Case {
    std::string name;
    std::array<float, 3> direction;
    double cornerZ;  // the corner's height; x and y lie 10 and 8 from the centre in any case
  };
  const Case cases[] = {
      {"upwards", {0, 0, 1}, 0.0},
      {"downwards, not unit", {0, 0, -3}, 6.0},
      {"tilted upwards", {0.5f, 0.5f, 0.1f}, 0.0},
  };
  const auto mesh = polydataOf(kFlatBox);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double major[3], minor[3], corner[3];
    PCAStatistics(mesh, c.direction.data(), major, minor, corner);
    EXPECT_NEAR(corner[2], c.cornerZ, 1e-9);
    EXPECT_NEAR(std::abs(corner[0] - 10), 10, 1e-9);
    EXPECT_NEAR(std::abs(corner[1] - 8), 8, 1e-9);
    // The major axis is always taken reversed for the corner.
    EXPECT_NEAR(corner[0], 10 - 10 * major[0], 1e-9);
  }
}

TEST(PCAStatistics, MinorAxisSignIsVtksWhateverTheDirection) {
  const auto mesh = polydataOf(kFlatBox);
  double majorUp[3], minorUp[3], cornerUp[3], majorDown[3], minorDown[3], cornerDown[3];
  const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  PCAStatistics(mesh, up, majorUp, minorUp, cornerUp);
  PCAStatistics(mesh, down, majorDown, minorDown, cornerDown);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(minorUp[k], minorDown[k]);
    EXPECT_EQ(majorUp[k], majorDown[k]);
  }
}

TEST(PCAStatistics, ZeroDirectionKeepsTheMinorAxisAsGiven) {
  double major[3], minor[3], corner[3];
  const float zero[3] = {0, 0, 0};
  PCAStatistics(polydataOf(kFlatBox), zero, major, minor, corner);
  EXPECT_NEAR(corner[2], 3 + 3 * minor[2], 1e-9);
}

TEST(PCAStatistics, UnusedPointsCountForTheMaximaButNotForTheCentre) {
  FlatMesh mesh = kFlatBox;
  mesh.points.insert(mesh.points.end(), {10, 8, -5});  // referenced by no triangle
  double major[3], minor[3], corner[3];
  const float up[3] = {0, 0, 1};
  PCAStatistics(polydataOf(mesh), up, major, minor, corner);
  EXPECT_NEAR(corner[2], -5, 1e-6);
  // The centre stays that of the box: x and y still 10 and 8 away from it.
  EXPECT_NEAR(std::abs(corner[0] - 10), 10, 1e-6);
  EXPECT_NEAR(std::abs(corner[1] - 8), 8, 1e-6);
}

// 40 x 16 x 8 bar, 8 x 8 grids, bottom face inset by 1.5 so that a sloping ring of height 1 joins it
// to the sides: the bottom face's points, normal (0, 0, -1), form the lowest cluster.
const FlatMesh kBevelledBar = qx::test::gridBox({0, 0, 0}, {40, 16, 8}, 8, 1.5f);

TEST(DetectBottom, FindsTheEndFaceAgainstTheDirection) {
  struct Case {
    std::string name;
    std::array<float, 3> direction;
    double faceZ;            // height of the end face against the direction
    double lowZ, highZ;      // where all bottom points must lie
    int faceGridPoints;      // end-face points that must all be found
  };
  const Case cases[] = {
      {"upwards: the bevelled bottom face", {0, 0, 1}, 0.0, 0.0, 1.0, 9 * 9},
      {"downwards: the top face", {0, 0, -2}, 8.0, 3.5, 8.0, 7 * 7},
  };
  const auto mesh = polydataOf(kBevelledBar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bottomPoints = vtkSmartPointer<vtkPoints>::New();
    bottomPoints->InsertNextPoint(-1, -2, -3);
    DetectBottom(mesh, c.direction.data(), bottomPoints);

    ASSERT_GT(bottomPoints->GetNumberOfPoints(), 1);
    EXPECT_EQ(pointAt(bottomPoints, 0), (Vec{-1, -2, -3}));  // appended to, not cleared
    int faceFound = 0;
    for (vtkIdType i = 1; i < bottomPoints->GetNumberOfPoints(); ++i) {
      const Vec p = pointAt(bottomPoints, i);
      EXPECT_GE(p[2], c.lowZ);
      EXPECT_LE(p[2], c.highZ);
      // On the top face only its interior is asked for: its rim points lean sideways.
      const bool interior = c.faceZ == 0 || (p[0] > 0 && p[0] < 40 && p[1] > 0 && p[1] < 16);
      if (p[2] == c.faceZ && interior) ++faceFound;
    }
    EXPECT_EQ(faceFound, c.faceGridPoints);
  }
}

TEST(KMeansClustering, EqualSeedsPutEveryPointInClusterZero) {
  // Seeds 0 to 4 equal: the first pass ties every point to cluster 0, and the other four stay
  // empty (NaN) from then on, whatever the later normals are.
  std::vector<Vec> normals(5, Vec{0, 0, -1});
  normals.push_back({1, 0, 0});
  normals.push_back({0, 0, 1});
  const auto slab = pointsWithNormals(normals);
  auto bottomPoints = vtkSmartPointer<vtkPoints>::New();
  double axis[3] = {0, 0, 1};
  const double reference[3] = {0, 0, 0};
  const float direction[3] = {0, 0, 1};
  KMeansClustering(slab, direction, axis, reference, bottomPoints);
  ASSERT_EQ(bottomPoints->GetNumberOfPoints(), 7);
  for (vtkIdType i = 0; i < 7; ++i) EXPECT_EQ(pointAt(bottomPoints, i), (Vec{double(i), 0, 0}));
}

TEST(KMeansClustering, NoBottomWithoutFiveNormals) {
  const double reference[3] = {0, 0, 0};
  const float direction[3] = {0, 0, 1};
  auto bottomPoints = vtkSmartPointer<vtkPoints>::New();
  double axis[3] = {0, 0, 1};
  KMeansClustering(pointsWithNormals(std::vector<Vec>(4, Vec{0, 0, 1})), direction, axis, reference, bottomPoints);
  auto withoutNormals = pointsWithNormals(std::vector<Vec>(6, Vec{0, 0, 1}));
  withoutNormals->GetPointData()->SetNormals(nullptr);
  KMeansClustering(withoutNormals, direction, axis, reference, bottomPoints);
  EXPECT_EQ(bottomPoints->GetNumberOfPoints(), 0);
}

TEST(KMeansClustering, AxisIsTurnedAlongTheDirection) {
  double axis[3] = {0, 0, 2};
  const double reference[3] = {0, 0, 0};
  const float direction[3] = {0, 0, -1};
  auto bottomPoints = vtkSmartPointer<vtkPoints>::New();
  KMeansClustering(pointsWithNormals(std::vector<Vec>(5, Vec{1, 0, 0})), direction, axis, reference, bottomPoints);
  EXPECT_EQ(axis[2], -1.0);  // negated, then normalised by the bottom cluster choice
}

TEST(Closest, LargestCosineWinsTiesToTheLowestNaNNever) {
  struct Case {
    std::string name;
    std::vector<Vec> centroids;
    Vec query;
    int expected;
  };
  const Case cases[] = {
      {"most similar direction", {{1, 0, 0}, {0, 1, 0}, {0, 0, 5}}, {0.1, 0.2, 3}, 2},
      {"length does not matter", {{10, 0, 0}, {0, 0.1, 0}}, {1, 2, 0}, 1},
      {"tie goes to the lowest index", {{0, 1, 0}, {1, 0, 0}, {0, 2, 0}}, {0, 1, 0}, 0},
      {"NaN centroid never wins", {{kNaN, kNaN, kNaN}, {0, -1, 0}}, {0, 1, 0}, 1},
      {"zero query: first centroid that is a number", {{kNaN, kNaN, kNaN}, {0, -1, 0}, {1, 0, 0}}, {0, 0, 0}, 1},
      {"everything NaN falls to cluster 0", {{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}}, {1, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec query = c.query;
    EXPECT_EQ(Closest(query.data(), pointsOf(c.centroids)), c.expected);
  }
  double query[3] = {0, 3, 4};
  Closest(query, pointsOf({{1, 0, 0}}));
  EXPECT_NEAR(query[1], 0.6, 1e-12);  // normalised in place
  EXPECT_NEAR(query[2], 0.8, 1e-12);
}

TEST(GetBottomClusterID, LowestAlongTheAxisWins) {
  struct Case {
    std::string name;
    std::vector<Vec> means;
    Vec axis;
    int expected;
  };
  const Case cases[] = {
      {"lowest mean", {{0, 0, 3}, {0, 0, -1}, {5, 5, 0}}, {0, 0, 1}, 1},
      {"reversed axis", {{0, 0, 3}, {0, 0, -1}, {5, 5, 0}}, {0, 0, -7}, 0},
      {"equal heights: lower index", {{0, 0, 2}, {9, 0, 1}, {-9, 0, 1}}, {0, 0, 1}, 1},
      {"NaN mean never chosen", {{kNaN, kNaN, kNaN}, {0, 0, 4}}, {0, 0, 1}, 1},
      {"only NaN means", {{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}}, {0, 0, 1}, 0},
      {"no means", {}, {0, 0, 1}, 0},
  };
  const double reference[3] = {100, -50, 25};  // shifts every value alike
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec axis = c.axis;
    EXPECT_EQ(GetBottomClusterID(axis.data(), reference, pointsOf(c.means)), c.expected);
    EXPECT_NEAR(std::abs(axis[2]), 1.0, 1e-12);
  }
}

TEST(UpdateCentroids, PlainMeansReplaceTheAssignmentAndEmptyClustersTurnNaN) {
  auto vectors = pointsOf({{1, 0, 0}, {0, 1, 0}, {1, 0.5, 0}, {0, 0, 1}});
  auto centroids = pointsOf({{1, 0, 0}, {0, 1, 0}, {0, -1, 0}});
  ClusterMap clusters = {{2, {0, 1, 2, 3}}, {7, {5}}};
  UpdateCentroids(vectors, centroids, clusters);
  EXPECT_EQ(clusters.count(7), 0u);
  EXPECT_EQ(clusters[0], (std::vector<int>{0, 2, 3}));  // (0, 0, 1) ties between 0 and 1: lower wins
  EXPECT_EQ(clusters[1], (std::vector<int>{1}));
  EXPECT_TRUE(clusters[2].empty());
  const Vec first = pointAt(centroids, 0);
  EXPECT_NEAR(first[0], 2.0 / 3.0, 1e-7);  // mean, not normalised; stored in single precision
  EXPECT_NEAR(first[1], 0.5 / 3.0, 1e-7);
  EXPECT_NEAR(first[2], 1.0 / 3.0, 1e-7);
  EXPECT_EQ(pointAt(centroids, 1), (Vec{0, 1, 0}));
  EXPECT_TRUE(std::isnan(pointAt(centroids, 2)[0]));
}

TEST(GetAverage, MeanOfTheListedPoints) {
  auto points = pointsOf({{1, 2, 3}, {5, 5, 5}, {3, 0, -3}});
  double average[3];
  GetAverage(points, {0, 2}, average);
  EXPECT_EQ(Vec({average[0], average[1], average[2]}), (Vec{2, 1, 0}));
  GetAverage(points, {}, average);
  EXPECT_TRUE(std::isnan(average[0]));
  // Summed in double: the two 1s are not lost against 2^24, as they are in a float sum.
  GetAverage(pointsOf({{16777216, 0, 0}, {1, 0, 0}}), {0, 1, 1}, average);
  EXPECT_EQ(average[0], (16777216.0 + 2) / 3);
}
