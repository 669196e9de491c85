/*
 * Turns sets of 3D points into three principal values, the spread along their main axes, by two
 * routes. One fills a table with coordinates and lets VTK's PCA statistics derive the eigenvalues.
 * The other builds a 3 x 3 covariance by hand and takes the sorted magnitudes of its singular
 * values. The per-point feature feeds each point's ring through the second route and reduces the
 * three values to one ratio norm, while the per-triangle feature weights cell centres by area and
 * keeps all three values.
 */
#include "quorvix_vtk_wrapper_principal_components.h"

#include <vtkDoubleArray.h>
#include <vtkMath.h>
#include <vtkStatisticsAlgorithm.h>
#include <vtkTable.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_graph.h"
#include "quorvix_vtk_wrapper_per_point.h"

namespace {

// Columns x, y and z of the coordinates of the points that `pointAt(row)` names for rows 0 to
// rows - 1, and VTK's PCA statistics over them.
template <typename PointAt>
vtkSmartPointer<vtkPCAStatistics> PCAOfRows(const vtkSmartPointer<vtkPolyData>& polyData, std::size_t rows,
                                            PointAt&& pointAt) {
  const char* names[3] = {"x", "y", "z"};
  vtkSmartPointer<vtkDoubleArray> columns[3];
  for (int a = 0; a < 3; ++a) {
    columns[a] = vtkSmartPointer<vtkDoubleArray>::New();
    columns[a]->SetNumberOfComponents(1);
    columns[a]->SetName(names[a]);
  }
  double p[3];
  for (std::size_t row = 0; row < rows; ++row) {
    // Reads in double precision whatever type the points are stored in. The id goes to VTK as it
    // is, so `pointAt` must give a point of the mesh for every row.
    polyData->GetPoint(pointAt(row), p);
    for (int a = 0; a < 3; ++a) columns[a]->InsertNextValue(p[a]);
  }
  auto table = vtkSmartPointer<vtkTable>::New();
  for (const auto& column : columns) table->AddColumn(column);

  auto pca = vtkSmartPointer<vtkPCAStatistics>::New();
  pca->SetInputData(vtkStatisticsAlgorithm::INPUT_DATA, table);
  for (const char* name : names) pca->SetColumnStatus(name, 1);
  // Turns the three selected columns into one joint request, so that x, y and z are analysed
  // together as a single 3 x 3 covariance.
  pca->RequestSelectedColumns();
  // Eigenvalues belong to the derived part of the model; the update has to run with this on before
  // a caller can read them.
  pca->SetDeriveOption(true);
  pca->Update();
  return pca;
}

// Principal values, largest first, of a symmetric 3 x 3 matrix.
void SortedSingularValues(const double matrix[3][3], float outValues[3]) {
  double u[3][3], w[3], vt[3][3];
  vtkMath::SingularValueDecomposition3x3(matrix, u, w, vt);
  // VTK's decomposition keeps its two factors pure rotations, so a singular value can come back
  // negative; the magnitude is what counts here.
  for (double& value : w) value = std::fabs(value);
  // Three compare-and-swaps rather than std::sort: a lone point or a patch of zero area gives NaN,
  // which breaks the ordering std::sort requires.
  const auto largerFirst = [](double& a, double& b) {
    if (a < b) std::swap(a, b);
  };
  // The third swap is needed because the second can bring up a value larger than the first: 1, 2,
  // 3 becomes 2, 1, 3, then 2, 3, 1, then 3, 2, 1. A comparison with NaN is false and leaves the
  // pair in place.
  largerFirst(w[0], w[1]);
  largerFirst(w[1], w[2]);
  largerFirst(w[0], w[1]);
  for (int k = 0; k < 3; ++k) outValues[k] = static_cast<float>(w[k]);
}

}  // namespace

vtkSmartPointer<vtkPCAStatistics> CoordinatesPCA(const vtkSmartPointer<vtkPolyData>& polyData) {
  return PCAOfRows(polyData, static_cast<std::size_t>(polyData->GetNumberOfPoints()),
                   [](std::size_t row) { return static_cast<vtkIdType>(row); });
}

vtkSmartPointer<vtkPCAStatistics> CoordinatesPCA(const vtkSmartPointer<vtkPolyData>& polyData,
                                                 const std::vector<int>& pointIds) {
  return PCAOfRows(polyData, pointIds.size(), [&](std::size_t row) { return static_cast<vtkIdType>(pointIds[row]); });
}

void PCAStatistics(const vtkSmartPointer<vtkPolyData>& polyData, const std::vector<int>& pointIds, float* outValues) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  float values[3] = {kNaN, kNaN, kNaN};
  // The covariance of fewer than two observations is undefined.
  if (pointIds.size() >= 2) {
    auto pca = CoordinatesPCA(polyData, pointIds);
    auto eigenvalues = vtkSmartPointer<vtkDoubleArray>::New();
    pca->GetEigenvalues(eigenvalues);
    // Bounded by what VTK delivered as well as by 3, so an entry without an eigenvalue keeps its
    // NaN.
    for (vtkIdType k = 0; k < 3 && k < eigenvalues->GetNumberOfTuples(); ++k)
      values[k] = static_cast<float>(eigenvalues->GetValue(k));
  }
  std::copy(values, values + 3, outValues);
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
    // One point gives a divisor of 0 and centred coordinates of 0, so every entry becomes 0 / 0,
    // which is NaN. With no points this block is skipped and the matrix stays zero.
    const double divisor = static_cast<double>(n) - 1.0;
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s)
        for (std::size_t i = 0; i < n; ++i)
          covariance[r][s] += static_cast<double>(centred[3 * i + r] * centred[3 * i + s]) / divisor;
  }
  SortedSingularValues(covariance, outValues);
}

// Uses ratios only, so scaling all three values alike leaves the result unchanged apart from
// rounding. Values 1, 1, 1 give three ratios of 1/3, three of 2/3, three of 1 and three of 2,
// whose squares sum to 16.67, hence about 4.08. A zero `c` beside positive `a` and `b` gives
// infinity, and three zeros give NaN.
float CalculateFeatureVectorMagnitude(const float* values) {
  const double a = values[0], b = values[1], c = values[2];
  const double s = (a + b) + c;
  const float components[12] = {
      static_cast<float>(a / s),           static_cast<float>(b / s),           static_cast<float>(c / s),
      static_cast<float>((a + b) / s),     static_cast<float>((a + c) / s),     static_cast<float>((b + c) / s),
      static_cast<float>(a / b),           static_cast<float>(a / c),           static_cast<float>(b / c),
      static_cast<float>(a / b + a / c),   static_cast<float>(a / b + b / c),   static_cast<float>(a / c + b / c),
  };
  // Not vtkMath::Norm(components, 12): its sum is not the single-precision one of this norm.
  float sumOfSquares = 0.0f;
  for (const float component : components) sumOfSquares += component * component;
  return std::sqrt(sumOfSquares);
}

void PCAFeatureMagnitudes(const vtkSmartPointer<vtkPolyData>& polyData, const int* pointIds, int numIds, int nRing,
                          float* outValues) {
  const int pointCount = static_cast<int>(polyData->GetNumberOfPoints());
  // Built once and shared by all listed points; only the ring search is repeated for each.
  AdjacencyGraph graph(static_cast<std::size_t>(pointCount));
  InitializeGraph(polyData, graph);
  // Kept outside the lambda so its storage is reused from ring to ring.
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
    // Both edges start at p1, and half the length of their cross product is the area:
    // perpendicular edges of 3 and 4 give 12, so 6.
    vtkMath::Subtract(p2, p1, e0);
    vtkMath::Subtract(p0, p1, e1);
    vtkMath::Cross(e0, e1, normal);
    areas[t] = 0.5 * vtkMath::Norm(normal);
  }

  std::vector<float> values(3 * static_cast<std::size_t>(numCells));
  std::vector<int> patch;
  for (vtkIdType t = 0; t < numCells; ++t) {
    // Restarts the patch with the triangle itself, so its own area and centre count along with its
    // neighbours'.
    patch.assign(1, static_cast<int>(t));
    GetNeighborCells(polyData, static_cast<int>(t), patch);
    double totalWeight = 0.0;
    double mean[3] = {0.0, 0.0, 0.0};
    for (const int k : patch) {
      totalWeight += areas[k];
      for (int a = 0; a < 3; ++a) mean[a] += areas[k] * centers[3 * k + a];
    }
    // Centres at x = 0 and x = 4 with areas 1 and 3 give a mean of 12 / 4 = 3, and below an x
    // variance of (1 * 9 + 3 * 1) / 4 = 3. The divisor is the total area, with no n - 1
    // correction.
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
