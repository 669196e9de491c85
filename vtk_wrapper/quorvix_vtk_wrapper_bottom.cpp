/*
 * Finds the points on which a part rests, from its principal axes and the directions of its point
 * normals. DetectBottom takes the axes and extreme corner from PCAStatistics, cuts off a thin slab
 * there and passes it to KMeansClustering, which groups the normals and keeps the group lying
 * lowest. Normals, cluster members and slab points share one index, so a group of normals can be
 * read back as positions.
 */
#include "quorvix_vtk_wrapper_bottom.h"

#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkMath.h>
#include <vtkPointData.h>

#include <limits>

#include "quorvix_vtk_common.h"
#include "quorvix_vtk_point_mean.h"
#include "quorvix_vtk_wrapper_principal_components.h"

namespace {

constexpr int kClusterCount = 5;
constexpr int kPasses = 10;
constexpr double kSlabThickness = 4.5;

// A cluster without members has no key in the map; the shared empty list stands in for it, so
// look-ups never insert. The reference is valid only while the map is unchanged.
const std::vector<int>& membersOf(const ClusterMap& clusters, int k) {
  static const std::vector<int> none;
  const auto found = clusters.find(k);
  return found == clusters.end() ? none : found->second;
}

}  // namespace

void PCAStatistics(const vtkSmartPointer<vtkPolyData>& mesh, const float direction[3], double majorAxis[3],
                   double minorAxis[3], double extremeCorner[3]) {
  const vtkIdType pointCount = mesh->GetNumberOfPoints();
  auto pca = CoordinatesPCA(mesh);

  // Tuple k is the eigenvector of the k-th largest eigenvalue. Should no model come out, the axes
  // stay zero, which puts the corner at the centre.
  auto eigenvectors = vtkSmartPointer<vtkDoubleArray>::New();
  pca->GetEigenvectors(eigenvectors);
  double middleAxis[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) majorAxis[k] = minorAxis[k] = 0;
  // GetTuple writes one double per component, so this check also keeps it inside the three-element
  // arrays.
  if (eigenvectors->GetNumberOfTuples() >= 3 && eigenvectors->GetNumberOfComponents() == 3) {
    eigenvectors->GetTuple(0, majorAxis);
    eigenvectors->GetTuple(1, middleAxis);
    eigenvectors->GetTuple(2, minorAxis);
  }

  double centre[3];
  mesh->GetCenter(centre);

  // Corner axes: major always reversed, middle as given, minor turned away from `direction`.
  const double wideDirection[3] = {direction[0], direction[1], direction[2]};
  const double towardsDirection = vtkMath::Dot(minorAxis, wideDirection);
  // Only the corner uses this sign; minorAxis goes back as found, so callers must orient it
  // themselves.
  const double minorSign = towardsDirection > 0 ? -1.0 : 1.0;
  double cornerAxes[3][3];
  for (int k = 0; k < 3; ++k) {
    cornerAxes[0][k] = -majorAxis[k];
    cornerAxes[1][k] = middleAxis[k];
    cornerAxes[2][k] = minorSign * minorAxis[k];
  }

  // Maxima start at 0, so an axis no point reaches along keeps the corner at the centre's level.
  double reach[3] = {0, 0, 0};
  double p[3];
  for (vtkIdType i = 0; i < pointCount; ++i) {
    mesh->GetPoint(i, p);
    const double offset[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
    for (int a = 0; a < 3; ++a) {
      const double along = vtkMath::Dot(offset, cornerAxes[a]);
      if (along > reach[a]) reach[a] = along;
    }
  }
  // The corner belongs to the box and need not be a mesh point. With centre 0, axes x, y, z,
  // reaches 5, 2, 1 and direction +z, it is (-5, 2, -1).
  for (int k = 0; k < 3; ++k)
    extremeCorner[k] =
        centre[k] + reach[0] * cornerAxes[0][k] + reach[1] * cornerAxes[1][k] + reach[2] * cornerAxes[2][k];
}

void DetectBottom(const vtkSmartPointer<vtkPolyData>& mesh, const float direction[3], vtkPoints* bottomPoints) {
  double majorAxis[3], minorAxis[3], extremeCorner[3];
  PCAStatistics(mesh, direction, majorAxis, minorAxis, extremeCorner);

  // The slab's plane faces away from `direction`, 4.5 units in from the extreme corner.
  float normal[3] = {static_cast<float>(minorAxis[0]), static_cast<float>(minorAxis[1]),
                     static_cast<float>(minorAxis[2])};
  const bool flipped = vtkMath::Dot(normal, direction) > 0;
  // Keeps the origin's shift in step with the normal. For direction and minor axis both +Y and a
  // corner at y = -10, the normal becomes -Y and the origin -10 + 4.5 = -5.5, so the slab is what
  // lies below that.
  const double sign = flipped ? -1.0 : 1.0;
  if (flipped)
    for (float& n : normal) n = -n;
  float origin[3];
  for (int k = 0; k < 3; ++k)
    origin[k] = static_cast<float>(extremeCorner[k] - kSlabThickness * (sign * minorAxis[k]));

  const auto slab = GetPlanecutOutput(mesh, origin, normal, true);
  KMeansClustering(slab, direction, minorAxis, extremeCorner, bottomPoints);
}

void KMeansClustering(const vtkSmartPointer<vtkPolyData>& slab, const float direction[3], double axis[3],
                      const double reference[3], vtkPoints* bottomPoints) {
  // Seeds are normals 0 to 4: a slab with fewer points, or without normals, has no bottom.
  vtkDataArray* normals = slab->GetPointData()->GetNormals();
  if (!normals || normals->GetNumberOfComponents() != 3) return;
  const int normalCount = static_cast<int>(normals->GetNumberOfTuples());
  if (normalCount < kClusterCount) return;

  auto vectors = vtkSmartPointer<vtkPoints>::New();
  vectors->SetNumberOfPoints(normalCount);
  for (int i = 0; i < normalCount; ++i) vectors->SetPoint(i, normals->GetTuple3(i));
  auto centroids = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < kClusterCount; ++i) centroids->InsertNextPoint(normals->GetTuple3(i));

  // A fixed number of passes, no convergence test.
  ClusterMap clusters;
  // The final grouping was made against the centroids of the pass before; those moved last are not
  // read again.
  for (int pass = 0; pass < kPasses; ++pass) UpdateCentroids(vectors, centroids, clusters);

  auto clusterMeans = vtkSmartPointer<vtkPoints>::New();
  double mean[3];
  for (int k = 0; k < kClusterCount; ++k) {
    // Grouping went by normals, but these means are of positions, since height decides which
    // cluster is the bottom. An empty cluster's mean is NaN and cannot be chosen.
    MeanOfListedPoints(slab->GetPoints(), membersOf(clusters, k), mean);
    clusterMeans->InsertNextPoint(mean);
  }

  const float axisSingle[3] = {static_cast<float>(axis[0]), static_cast<float>(axis[1]), static_cast<float>(axis[2])};
  // Makes the smallest projection mean the end against direction. This changes the caller's array.
  if (vtkMath::Dot(axisSingle, direction) < 0)
    for (int k = 0; k < 3; ++k) axis[k] = -axis[k];

  const int bottom = GetBottomClusterID(axis, reference, clusterMeans);
  double p[3];
  for (int member : membersOf(clusters, bottom)) {
    slab->GetPoint(member, p);
    bottomPoints->InsertNextPoint(p);
  }
}

void UpdateCentroids(vtkPoints* vectors, vtkPoints* centroids, ClusterMap& clusters) {
  // Every vector is assigned before any centroid moves, so the result does not depend on the order
  // of the vectors.
  clusters = GroupBy(vectors, centroids);
  const vtkIdType centroidCount = centroids->GetNumberOfPoints();
  double mean[3];
  for (vtkIdType k = 0; k < centroidCount; ++k) {
    // A centroid that turns NaN here attracts nothing in later passes, so its cluster stays empty.
    MeanOfListedPoints(vectors, membersOf(clusters, static_cast<int>(k)), mean);
    centroids->SetPoint(k, mean);
  }
}

ClusterMap GroupBy(vtkPoints* vectors, vtkPoints* centroids) {
  ClusterMap clusters;
  const vtkIdType vectorCount = vectors->GetNumberOfPoints();
  double query[3];
  for (vtkIdType i = 0; i < vectorCount; ++i) {
    vectors->GetPoint(i, query);
    // Closest normalises its query in place, which touches only this local copy.
    clusters[Closest(query, centroids)].push_back(static_cast<int>(i));
  }
  return clusters;
}

int Closest(double query[3], vtkPoints* centroids) {
  double best = std::numeric_limits<double>::max();
  // Also the answer when no comparison succeeds, so a NaN query lands in cluster 0.
  int result = 0;
  const vtkIdType centroidCount = centroids->GetNumberOfPoints();
  double centroid[3];
  for (vtkIdType i = 0; i < centroidCount; ++i) {
    // vtkMath::Normalize divides unless the length is exactly 0 (a NaN length divides too).
    vtkMath::Normalize(query);
    centroids->GetPoint(i, centroid);
    vtkMath::Normalize(centroid);
    // Negated cosine, so smaller is closer: -1 for the same direction, 0 for perpendicular, 1 for
    // opposite.
    const double s = -vtkMath::Dot(query, centroid);
    if (best > s) {
      result = static_cast<int>(i);
      best = s;
    }
  }
  return result;
}

int GetBottomClusterID(double axis[3], const double reference[3], vtkPoints* clusterMeans) {
  vtkMath::Normalize(axis);
  double best = std::numeric_limits<double>::max();
  int result = 0;
  const vtkIdType meanCount = clusterMeans->GetNumberOfPoints();
  double mean[3];
  for (vtkIdType i = 0; i < meanCount; ++i) {
    clusterMeans->GetPoint(i, mean);
    const double offset[3] = {mean[0] - reference[0], mean[1] - reference[1], mean[2] - reference[2]};
    // Height above the reference along the axis: with axis +Y and reference y = -10, means at y =
    // -9.8 and -7 give 0.2 and 3, and the first wins.
    const double v = vtkMath::Dot(offset, axis);
    if (best > v) {
      result = static_cast<int>(i);
      best = v;
    }
  }
  return result;
}

// Shares its mean with the clustering, so an empty list gives NaN here too.
void GetAverage(vtkPoints* points, std::vector<int> ids, double average[3]) {
  MeanOfListedPoints(points, ids, average);
}
