// Per-point features: curvatures, shape diameter, principal-component features and average
// geodesic distance. Every export computes into temporaries and writes the caller's buffer last,
// so a failure inside leaves the buffer as it was.
#include "quorvix_vtk_wrapper_feature.h"

#include <vtkCellData.h>
#include <vtkCurvatures.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkIdList.h>
#include <vtkMath.h>
#include <vtkOBBTree.h>
#include <vtkPCAStatistics.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkStatisticsAlgorithm.h>
#include <vtkTable.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <utility>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper.h"
#include "quorvix_vtk_wrapper_graph.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool IsPointOf(const vtkSmartPointer<vtkPolyData>& polyData, int id) {
  return id >= 0 && id < polyData->GetNumberOfPoints();
}

// Runs `valueAt(pointId)` for each listed point into a temporary, then copies it out. Indices that
// are not points of the mesh get NaN instead of a read outside it.
template <typename ValueAt>
void WritePerPoint(const vtkSmartPointer<vtkPolyData>& polyData, const int* pointIds, int numIds, float* outValues,
                   ValueAt&& valueAt) {
  if (numIds <= 0) return;
  std::vector<float> values(static_cast<std::size_t>(numIds));
  for (int i = 0; i < numIds; ++i) values[i] = IsPointOf(polyData, pointIds[i]) ? valueAt(pointIds[i]) : kNaN;
  std::copy(values.begin(), values.end(), outValues);
}

// ---- Curvatures ----

void CurvaturesAtPoints(int curvatureType, const char* arrayName, const float* inPoints, int numPoints,
                        const int* inTriangles, int numTriangles, const int* pointIds, int numIds, float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    // Without triangles every point is unused and its curvature 0. The filter is not run then: its
    // maximum and minimum passes read the mean and Gaussian arrays it never made.
    if (polyData->GetNumberOfPolys() == 0) {
      WritePerPoint(polyData, pointIds, numIds, outValues, [](int) { return 0.0f; });
      return;
    }
    auto curvatures = vtkSmartPointer<vtkCurvatures>::New();
    curvatures->SetInputData(polyData);
    curvatures->SetCurvatureType(curvatureType);
    curvatures->Update();
    vtkPointData* pointData = curvatures->GetOutput()->GetPointData();
    vtkDataArray* values = pointData->GetArray(arrayName);
    // The principal curvatures H +- sqrt(H^2 - K) are 0 where H^2 - K < 0; the filter itself
    // substitutes H there, so the test is redone on its own mean and Gaussian values.
    const bool principal = curvatureType == VTK_CURVATURE_MAXIMUM || curvatureType == VTK_CURVATURE_MINIMUM;
    vtkDataArray* mean = principal ? pointData->GetArray("Mean_Curvature") : nullptr;
    vtkDataArray* gauss = principal ? pointData->GetArray("Gauss_Curvature") : nullptr;
    WritePerPoint(polyData, pointIds, numIds, outValues, [&](int id) {
      if (!values) return 0.0f;
      if (mean && gauss) {
        const double h = mean->GetTuple1(id);
        if (h * h - gauss->GetTuple1(id) < 0.0) return 0.0f;
      }
      return static_cast<float>(values->GetTuple1(id));
    });
  });
}

// ---- Shape diameter ----

constexpr double kRayLength = 80.0;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kWeightLimit = 100.0;

void NormaliseUnlessZero(double v[3]) {
  const double length = vtkMath::Norm(v);
  if (length != 0.0)
    for (int a = 0; a < 3; ++a) v[a] /= length;
}

// Everything one call of the shape-diameter function shares across its points and rays.
class ShapeDiameterProbe {
 public:
  ShapeDiameterProbe(const vtkSmartPointer<vtkPolyData>& polyData, double coneAngle, int numRays)
      : polyData_(polyData),
        pointNormals_(polyData->GetPointData()->GetNormals()),
        cellNormals_(polyData->GetCellData()->GetNormals()),
        cosCone_(std::cos(coneAngle)),
        numRays_(numRays) {
    tree_->SetDataSet(polyData);
    tree_->BuildLocator();
  }

  float ValueAt(int pointId) {
    // Without triangles there are no normals and no surface to meet.
    if (!pointNormals_ || !cellNormals_) return kNaN;
    polyData_->GetPointCells(pointId, incident_);
    double d[3], p[3], m[3];
    pointNormals_->GetTuple(pointId, d);
    for (double& c : d) c = -c;
    NormaliseUnlessZero(d);
    polyData_->GetPoint(pointId, p);
    // Frame around d; degenerate (all rays along d) when d is parallel to y.
    double v[3] = {-d[2], 0.0, d[0]};
    double u[3] = {d[0] * d[1], -(d[0] * d[0] + d[2] * d[2]), d[1] * d[2]};
    NormaliseUnlessZero(v);
    NormaliseUnlessZero(u);

    distances_.clear();
    weights_.clear();
    for (int ray = 0; ray < numRays_; ++ray) {
      const double phi = GetRandomDouble(0.0, kTwoPi);
      const double theta = std::acos(GetRandomDouble(cosCone_, 1.0));
      double r[3];
      for (int a = 0; a < 3; ++a)
        r[a] = std::cos(theta) * d[a] + std::sin(theta) * (std::sin(phi) * u[a] + std::cos(phi) * v[a]);
      NormaliseUnlessZero(r);
      const double end[3] = {p[0] + kRayLength * r[0], p[1] + kRayLength * r[1], p[2] + kRayLength * r[2]};
      hitPoints_->Reset();
      hitCells_->Reset();
      tree_->IntersectWithLine(p, end, hitPoints_, hitCells_);

      // First hit beyond the point's own triangles.
      vtkIdType hit = 0;
      while (hit < hitCells_->GetNumberOfIds() && incident_->IsId(hitCells_->GetId(hit)) >= 0) ++hit;
      if (hit == hitCells_->GetNumberOfIds()) continue;

      double x[3];
      hitPoints_->GetPoint(hit, x);
      const double distance = std::sqrt(vtkMath::Distance2BetweenPoints(p, x));
      cellNormals_->GetTuple(hitCells_->GetId(hit), m);
      NormaliseUnlessZero(m);
      const double alpha = std::acos(-vtkMath::Dot(d, m));
      const double weight = 1.0 / theta;
      // The hit surface must face back towards the point; near-axis rays weigh too much.
      if (weight < kWeightLimit && alpha >= kHalfPi) {
        distances_.push_back(distance);
        weights_.push_back(weight);
      }
    }
    return static_cast<float>(ShapeDiameterFromRays(distances_, weights_));
  }

 private:
  vtkSmartPointer<vtkPolyData> polyData_;
  vtkDataArray* pointNormals_;
  vtkDataArray* cellNormals_;
  double cosCone_;
  int numRays_;
  vtkSmartPointer<vtkOBBTree> tree_ = vtkSmartPointer<vtkOBBTree>::New();
  vtkSmartPointer<vtkIdList> incident_ = vtkSmartPointer<vtkIdList>::New();
  vtkSmartPointer<vtkPoints> hitPoints_ = vtkSmartPointer<vtkPoints>::New();
  vtkSmartPointer<vtkIdList> hitCells_ = vtkSmartPointer<vtkIdList>::New();
  std::vector<double> distances_;
  std::vector<double> weights_;
};

// ---- Principal components ----

// Principal values, largest first, of a symmetric 3 x 3 matrix.
void SortedSingularValues(const double matrix[3][3], float outValues[3]) {
  double u[3][3], w[3], vt[3][3];
  vtkMath::SingularValueDecomposition3x3(matrix, u, w, vt);
  for (double& value : w) value = std::fabs(value);
  // Three compare-and-swaps rather than std::sort: a lone point or a patch of zero area gives NaN,
  // which breaks the ordering std::sort requires.
  const auto largerFirst = [](double& a, double& b) {
    if (a < b) std::swap(a, b);
  };
  largerFirst(w[0], w[1]);
  largerFirst(w[1], w[2]);
  largerFirst(w[0], w[1]);
  for (int k = 0; k < 3; ++k) outValues[k] = static_cast<float>(w[k]);
}

// Sample covariance (divisor n - 1) of n points, centred in single precision, and its values.
void PrincipalValuesOfPoints(const float* inPoints, int numPoints, float outValues[3]) {
  const std::size_t n = numPoints > 0 ? static_cast<std::size_t>(numPoints) : 0;
  std::vector<float> centred(inPoints, inPoints + 3 * n);
  double covariance[3][3] = {};
  if (n >= 1) {
    for (int a = 0; a < 3; ++a) {
      double sum = 0.0;
      for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(centred[3 * i + a]);
      const double mean = sum / static_cast<double>(n);
      for (std::size_t i = 0; i < n; ++i)
        centred[3 * i + a] = static_cast<float>(static_cast<double>(centred[3 * i + a]) - mean);
    }
    const double divisor = static_cast<double>(n) - 1.0;
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s)
        for (std::size_t i = 0; i < n; ++i)
          covariance[r][s] += static_cast<double>(centred[3 * i + r] * centred[3 * i + s]) / divisor;
  }
  SortedSingularValues(covariance, outValues);
}

}  // namespace

// ---- Internal operations ----

double GetRandomDouble(double a, double b) { return a + (std::rand() / 2147483647.0) * (b - a); }

double GetVectorMedian(std::vector<double>& values) {
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  if (values.size() == 1) return values[0];
  const std::size_t half = values.size() / 2;
  const std::size_t k = half / 2;
  std::nth_element(values.begin(), values.begin() + k, values.end());
  if (half % 2 == 1) return values[k];
  // Everything before rank k is no larger than it; the largest of them has rank k - 1.
  const double below = *std::max_element(values.begin(), values.begin() + k);
  return (below + values[k]) * 0.5;
}

double ShapeDiameterFromRays(const std::vector<double>& distances, const std::vector<double>& weights) {
  const std::size_t n = distances.size();
  if (n == 0) return std::numeric_limits<double>::quiet_NaN();
  if (n == 1) return distances[0];
  double sum = 0.0, sumOfSquares = 0.0;
  for (const double distance : distances) {
    sum += distance;
    sumOfSquares += distance * distance;
  }
  const double mean = sum / static_cast<double>(n);
  const double sigma = std::sqrt(sumOfSquares / static_cast<double>(n) - mean * mean);
  // The median reorders its argument; the band below needs each distance beside its own weight.
  std::vector<double> scratch(distances);
  const double median = GetVectorMedian(scratch);
  double weighted = 0.0, totalWeight = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    if (distances[k] >= median - sigma && distances[k] <= median + sigma) {
      weighted += weights[k] * distances[k];
      totalWeight += weights[k];
    }
  }
  const double value = totalWeight != 0.0 ? weighted / totalWeight : median;
  return (value > 0.0 && value < 100.0) ? value : -2.0;
}

void PCAStatistics(const vtkSmartPointer<vtkPolyData>& polyData, const std::vector<int>& pointIds, float* outValues) {
  float values[3] = {kNaN, kNaN, kNaN};
  // The covariance of fewer than two observations is undefined.
  if (pointIds.size() >= 2) {
    vtkSmartPointer<vtkDoubleArray> columns[3];
    const char* names[3] = {"x", "y", "z"};
    auto table = vtkSmartPointer<vtkTable>::New();
    for (int a = 0; a < 3; ++a) {
      columns[a] = vtkSmartPointer<vtkDoubleArray>::New();
      columns[a]->SetNumberOfComponents(1);
      columns[a]->SetName(names[a]);
    }
    double p[3];
    for (const int id : pointIds) {
      polyData->GetPoint(id, p);
      for (int a = 0; a < 3; ++a) columns[a]->InsertNextValue(p[a]);
    }
    for (const auto& column : columns) table->AddColumn(column);

    auto pca = vtkSmartPointer<vtkPCAStatistics>::New();
    pca->SetInputData(vtkStatisticsAlgorithm::INPUT_DATA, table);
    for (const char* name : names) pca->SetColumnStatus(name, 1);
    pca->RequestSelectedColumns();
    pca->SetDeriveOption(true);
    pca->Update();
    auto eigenvalues = vtkSmartPointer<vtkDoubleArray>::New();
    pca->GetEigenvalues(eigenvalues);
    for (vtkIdType k = 0; k < 3 && k < eigenvalues->GetNumberOfTuples(); ++k)
      values[k] = static_cast<float>(eigenvalues->GetValue(k));
  }
  std::copy(values, values + 3, outValues);
}

float CalculateFeatureVectorMagnitude(const float* values) {
  const double a = values[0], b = values[1], c = values[2];
  const double s = (a + b) + c;
  const float components[12] = {
      static_cast<float>(a / s),           static_cast<float>(b / s),           static_cast<float>(c / s),
      static_cast<float>((a + b) / s),     static_cast<float>((a + c) / s),     static_cast<float>((b + c) / s),
      static_cast<float>(a / b),           static_cast<float>(a / c),           static_cast<float>(b / c),
      static_cast<float>(a / b + a / c),   static_cast<float>(a / b + b / c),   static_cast<float>(a / c + b / c),
  };
  float sumOfSquares = 0.0f;
  for (const float component : components) sumOfSquares += component * component;
  return std::sqrt(sumOfSquares);
}

void WeightedPCA(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles, float* outValues) {
  auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
  const vtkIdType numCells = polyData->GetNumberOfCells();
  std::vector<double> centers(3 * static_cast<std::size_t>(numCells));
  GetCellCenters(polyData, centers.data());

  std::vector<double> areas(static_cast<std::size_t>(numCells));
  for (vtkIdType t = 0; t < numCells; ++t) {
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    polyData->GetCellPoints(t, size, ids);
    double p0[3], p1[3], p2[3], e0[3], e1[3], normal[3];
    polyData->GetPoint(ids[0], p0);
    polyData->GetPoint(ids[1], p1);
    polyData->GetPoint(ids[2], p2);
    vtkMath::Subtract(p2, p1, e0);
    vtkMath::Subtract(p0, p1, e1);
    vtkMath::Cross(e0, e1, normal);
    areas[t] = 0.5 * vtkMath::Norm(normal);
  }

  std::vector<float> values(3 * static_cast<std::size_t>(numCells));
  std::vector<int> patch;
  for (vtkIdType t = 0; t < numCells; ++t) {
    patch.assign(1, static_cast<int>(t));
    GetNeighborCells(polyData, static_cast<int>(t), patch);
    double totalWeight = 0.0;
    double mean[3] = {0.0, 0.0, 0.0};
    for (const int k : patch) {
      totalWeight += areas[k];
      for (int a = 0; a < 3; ++a) mean[a] += areas[k] * centers[3 * k + a];
    }
    for (double& m : mean) m /= totalWeight;
    double covariance[3][3] = {};
    for (const int k : patch) {
      double d[3];
      for (int a = 0; a < 3; ++a) d[a] = centers[3 * k + a] - mean[a];
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) covariance[r][s] += ((d[r] * areas[k]) * d[s]) / totalWeight;
    }
    SortedSingularValues(covariance, &values[3 * t]);
  }
  std::copy(values.begin(), values.end(), outValues);
}

// ---- Exports ----

void GetPointsGaussianCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                const int* pointIds, int numIds, float* outValues) {
  CurvaturesAtPoints(VTK_CURVATURE_GAUSS, "Gauss_Curvature", inPoints, numPoints, inTriangles, numTriangles, pointIds,
                     numIds, outValues);
}

void GetPointsMeanCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                            const int* pointIds, int numIds, float* outValues) {
  CurvaturesAtPoints(VTK_CURVATURE_MEAN, "Mean_Curvature", inPoints, numPoints, inTriangles, numTriangles, pointIds,
                     numIds, outValues);
}

void GetPointsMaxCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                           const int* pointIds, int numIds, float* outValues) {
  CurvaturesAtPoints(VTK_CURVATURE_MAXIMUM, "Maximum_Curvature", inPoints, numPoints, inTriangles, numTriangles,
                     pointIds, numIds, outValues);
}

void GetPointsMinCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                           const int* pointIds, int numIds, float* outValues) {
  CurvaturesAtPoints(VTK_CURVATURE_MINIMUM, "Minimum_Curvature", inPoints, numPoints, inTriangles, numTriangles,
                     pointIds, numIds, outValues);
}

void GetPointsSDF(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles, const int* pointIds,
                  int numIds, double coneAngle, int numRays, float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    ShapeDiameterProbe probe(polyData, coneAngle, numRays);
    // Reseeded on every call, whatever the count: calls within one second draw alike.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    WritePerPoint(polyData, pointIds, numIds, outValues, [&](int id) { return probe.ValueAt(id); });
  });
}

void PCAStatistics(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles, const int* pointIds,
                   int numIds, float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    std::vector<int> ids(pointIds, pointIds + std::max(numIds, 0));
    float values[3] = {kNaN, kNaN, kNaN};
    if (std::all_of(ids.begin(), ids.end(), [&](int id) { return IsPointOf(polyData, id); }))
      PCAStatistics(polyData, ids, values);
    std::copy(values, values + 3, outValues);
  });
}

void PCASelectedPoints(const float* inPoints, int numPoints, float* outValues) {
  qx::guardedCall([&] {
    float values[3];
    PrincipalValuesOfPoints(inPoints, numPoints, values);
    std::copy(values, values + 3, outValues);
  });
}

void GetPCAFeatureMagnitude(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                            const int* pointIds, int numIds, int nRing, float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    const int pointCount = static_cast<int>(polyData->GetNumberOfPoints());
    AdjacencyGraph graph(static_cast<std::size_t>(pointCount));
    InitializeGraph(polyData, graph);
    std::vector<float> ringPoints;
    WritePerPoint(polyData, pointIds, numIds, outValues, [&](int id) {
      const std::vector<int> ring = GetNRingNeighbors(graph, pointCount, id, nRing);
      ringPoints.resize(3 * ring.size());
      double p[3];
      for (std::size_t k = 0; k < ring.size(); ++k) {
        polyData->GetPoint(ring[k], p);
        for (int a = 0; a < 3; ++a) ringPoints[3 * k + a] = static_cast<float>(p[a]);
      }
      float principal[3];
      PrincipalValuesOfPoints(ringPoints.data(), static_cast<int>(ring.size()), principal);
      return CalculateFeatureVectorMagnitude(principal);
    });
  });
}

void GetAverageGeodesicDistance(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                const int* pointIds, int numIds, int nRing, float* outValues) {
  constexpr float kNotReached = 100000.0f;
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    const int pointCount = static_cast<int>(polyData->GetNumberOfPoints());
    AdjacencyGraph graph(static_cast<std::size_t>(pointCount));
    InitializeGraph(polyData, graph);
    // Shared by all listed points; each search resets only its own ring's entries.
    std::vector<float> distances(static_cast<std::size_t>(pointCount), 0.0f);
    std::vector<bool> visited(static_cast<std::size_t>(pointCount), false);
    std::vector<bool> allowed(static_cast<std::size_t>(pointCount), false);
    WritePerPoint(polyData, pointIds, numIds, outValues, [&](int seed) {
      const std::vector<int> ring = GetNRingNeighbors(graph, pointCount, seed, nRing);
      allowed.assign(allowed.size(), false);
      for (const int member : ring) {
        distances[member] = kNotReached;
        visited[member] = false;
        allowed[member] = true;
      }
      DijkstraShortestPath(graph, seed, visited, allowed, distances);
      float sum = 0.0f;
      for (const int member : ring) sum += distances[member];
      return sum / static_cast<float>(ring.size());
    });
  });
}

// ---- Developer test of the OBB tree's line queries ----

#include <vtkCubeSource.h>
#include <vtkIdList.h>
#include <vtkOBBTree.h>
#include <vtkPoints.h>

#include <iostream>

#include "quorvix_vtk_wrapper_devtools.h"

void IntersectWithRay() {
  auto cube = vtkSmartPointer<vtkCubeSource>::New();
  cube->SetCenter(0.0, 0.0, 0.0);
  cube->SetXLength(2.0);
  cube->SetYLength(2.0);
  cube->SetZLength(2.0);
  cube->Update();
  auto tree = vtkSmartPointer<vtkOBBTree>::New();
  tree->SetDataSet(cube->GetOutput());
  tree->BuildLocator();

  double start[3] = {-1.0, 0.0, 0.0};
  double end[3] = {2.0, 0.0, 0.0};
  double t = 0.0, x[3] = {0.0, 0.0, 0.0}, pcoords[3] = {0.0, 0.0, 0.0};
  int subId = 0;
  vtkIdType cellId = -1;
  const int found = tree->IntersectWithLine(start, end, 0.001, t, x, pcoords, subId, cellId);
  std::cout << "cellID: " << cellId << std::endl;

  auto hitPoints = vtkSmartPointer<vtkPoints>::New();
  auto hitCells = vtkSmartPointer<vtkIdList>::New();
  tree->IntersectWithLine(start, end, hitPoints, hitCells);
  // Adding +0.0 shows a negative zero (VTK's t for a hit at the segment's start) as 0.
  const auto shown = [](double value) { return value + 0.0; };
  double p[3];
  for (vtkIdType i = 0; i < hitPoints->GetNumberOfPoints(); ++i) {
    hitPoints->GetPoint(i, p);
    std::cout << shown(p[0]) << " " << shown(p[1]) << " " << shown(p[2]) << std::endl;
  }
  for (vtkIdType i = 0; i < hitCells->GetNumberOfIds(); ++i) std::cout << hitCells->GetId(i) << std::endl;

  std::cout << "iD: " << found << std::endl;
  std::cout << "t: " << shown(t) << std::endl;
  std::cout << "x: " << shown(x[0]) << " " << shown(x[1]) << " " << shown(x[2]) << std::endl;
  std::cout << "pcoords: " << shown(pcoords[0]) << " " << shown(pcoords[1]) << " " << shown(pcoords[2]) << std::endl;
  std::cout << "subID: " << subId << std::endl;
}
