// Per-point features: curvatures, shape diameter, principal-component features and average
// geodesic distance. Every export computes into temporaries and writes the caller's buffer last,
// so a failure inside leaves the buffer as it was.
#include "quorvix_vtk_wrapper_feature.h"

#include <vtkCellData.h>
#include <vtkCurvatures.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkMath.h>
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
#include "quorvix_vtk_wrapper_shape_diameter.h"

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
    const ShapeDiameterProbe probe(polyData);
    // Reseeded on every call, whatever the count: calls within one second draw alike.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (numIds <= 0) return;
    std::vector<float> values(static_cast<std::size_t>(numIds));
    ShapeDiameterOfPoints(probe, polyData->GetNumberOfPoints(), pointIds, numIds, coneAngle, numRays, values.data());
    std::copy(values.begin(), values.end(), outValues);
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
