#include "quorvix_vtk_wrapper_shape_diameter.h"

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkMath.h>
#include <vtkPointData.h>
#include <vtkSMPTools.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <mutex>

namespace {

constexpr double kRayLength = 80.0;
constexpr double kTwoPi = 2 * vtkMath::Pi();   // 6.283185307179586, doubling is exact
constexpr double kHalfPi = vtkMath::Pi() / 2;  // 1.5707963267948966, halving is exact
constexpr double kWeightLimit = 100.0;

// How far outside a triangle, in its own barycentric coordinates, a crossing still counts. A segment
// through a shared edge or vertex then meets every triangle there (the sense filter keeps one),
// instead of slipping between them on rounding.
constexpr double kEdgeSlack = 1e-7;

// Rays' angles are drawn this many at a time, so memory stays bounded whatever the counts.
constexpr std::size_t kRaysPerBlock = std::size_t{1} << 20;

bool IsIncident(vtkIdType cellId, const vtkIdType* incident, vtkIdType numIncident) {
  return std::find(incident, incident + numIncident, cellId) != incident + numIncident;
}

}  // namespace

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

void DrawRayAngles(double cosCone, std::size_t count, std::vector<RayAngles>& angles) {
  angles.resize(count);
  for (RayAngles& ray : angles) {
    ray.phi = GetRandomDouble(0.0, kTwoPi);
    ray.theta = std::acos(GetRandomDouble(cosCone, 1.0));
  }
}

ShapeDiameterProbe::ShapeDiameterProbe(const vtkSmartPointer<vtkPolyData>& polyData)
    : polyData_(polyData),
      pointNormals_(polyData->GetPointData()->GetNormals()),
      cellNormals_(polyData->GetCellData()->GetNormals()) {
  // Without triangles there are no normals and no surface to meet.
  if (!pointNormals_ || !cellNormals_) return;
  // The point-to-cell links are built here, once, so that later look-ups only read them.
  polyData_->BuildLinks();
  triangles_.reserve(3 * static_cast<std::size_t>(polyData_->GetNumberOfCells()));
  auto cells = vtk::TakeSmartPointer(polyData_->GetPolys()->NewIterator());
  for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    cells->GetCurrentCell(size, ids);
    // Every cell is a triangle of the caller's list; anything shorter repeats its last point.
    for (vtkIdType k = 0; k < 3; ++k) triangles_.push_back(size > 0 ? ids[std::min(k, size - 1)] : 0);
  }
  // One bucket per cell: the queries visit fewer cells on the way than with VTK's default of ten.
  locator_ = vtkSmartPointer<vtkStaticCellLocator>::New();
  locator_->SetDataSet(polyData_);
  locator_->SetNumberOfCellsPerNode(1);
  // Nothing may modify the poly-data after this: each query checks the build against the data's
  // modification time and would rebuild, on several threads at once.
  locator_->BuildLocator();
  // The candidate cells must include every cell that the crossing test below accepts. VTK 9.1 takes
  // the cells whose bounds the segment meets and does not use this tolerance; later versions widen
  // the bounds by it, and the widening stays above the test's slack for any triangle of the mesh.
  locatorTolerance_ = kEdgeSlack * polyData_->GetLength();
}

bool ShapeDiameterProbe::Crossing(const double a[3], const double direction[3], vtkIdType cellId,
                                  RayHit& hit) const {
  const vtkIdType* ids = &triangles_[3 * static_cast<std::size_t>(cellId)];
  double v[3][3];
  for (int k = 0; k < 3; ++k) polyData_->GetPoint(ids[k], v[k]);
  double e1[3], e2[3], n[3];
  vtkMath::Subtract(v[1], v[0], e1);
  vtkMath::Subtract(v[2], v[0], e2);
  vtkMath::Cross(e1, e2, n);
  const double nn = vtkMath::Dot(n, n);
  const double denominator = vtkMath::Dot(n, direction);
  if (nn == 0.0 || denominator == 0.0) return false;  // degenerate, or parallel to the segment
  // Measured from the segment's start when it is a corner of the triangle, so that the point's own
  // triangles are met at exactly t = 0.
  int reference = 0;
  for (int k = 0; k < 3; ++k)
    if (v[k][0] == a[0] && v[k][1] == a[1] && v[k][2] == a[2]) reference = k;
  double toPlane[3];
  vtkMath::Subtract(v[reference], a, toPlane);
  const double t = vtkMath::Dot(n, toPlane) / denominator;
  if (!(t >= 0.0 && t <= 1.0)) return false;
  const double x[3] = {a[0] + t * direction[0], a[1] + t * direction[1], a[2] + t * direction[2]};
  for (int k = 0; k < 3; ++k) {
    // Barycentric coordinate of x opposite corner k.
    const double* from = v[(k + 1) % 3];
    const double* to = v[(k + 2) % 3];
    double edge[3], toX[3], c[3];
    vtkMath::Subtract(to, from, edge);
    vtkMath::Subtract(x, from, toX);
    vtkMath::Cross(edge, toX, c);
    if (vtkMath::Dot(c, n) < -kEdgeSlack * nn) return false;
  }
  double m[3];
  cellNormals_->GetTuple(cellId, m);
  hit = RayHit{t, cellId, vtkMath::Dot(m, direction) < 0.0};
  return true;
}

void ShapeDiameterProbe::ListHits(const double a[3], const double b[3], Scratch& scratch) const {
  std::vector<RayHit>& hits = scratch.hits;
  hits.clear();
  scratch.candidates->Reset();
  locator_->FindCellsAlongLine(a, b, locatorTolerance_, scratch.candidates);
  const double direction[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  RayHit hit{};
  for (vtkIdType k = 0; k < scratch.candidates->GetNumberOfIds(); ++k)
    if (Crossing(a, direction, scratch.candidates->GetId(k), hit)) hits.push_back(hit);
  std::sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) {
    return x.t != y.t ? x.t < y.t : x.cellId < y.cellId;
  });
  // Senses alternate along the list: a crossing that repeats the previous one's sense is left out.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < hits.size(); ++k)
    if (kept == 0 || hits[k].entering != hits[kept - 1].entering) hits[kept++] = hits[k];
  hits.resize(kept);
}

void ShapeDiameterProbe::AcceptRays(int pointId, const RayAngles* rays, int numRays, Scratch& scratch) const {
  scratch.distances.clear();
  scratch.weights.clear();
  if (!locator_) return;
  vtkIdType numIncident = 0;
  vtkIdType* incident = nullptr;
  polyData_->GetPointCells(pointId, numIncident, incident);
  double d[3], p[3], m[3];
  pointNormals_->GetTuple(pointId, d);
  for (double& c : d) c = -c;
  vtkMath::Normalize(d);
  polyData_->GetPoint(pointId, p);
  // Frame around d; degenerate (all rays along d) when d is parallel to y.
  double v[3] = {-d[2], 0.0, d[0]};
  // d x v written out: vtkMath::Cross(d, v, u) would give u[2] = +0 where this gives -0 (d[1] = -0).
  double u[3] = {d[0] * d[1], -(d[0] * d[0] + d[2] * d[2]), d[1] * d[2]};
  vtkMath::Normalize(v);
  vtkMath::Normalize(u);

  for (int ray = 0; ray < numRays; ++ray) {
    const double phi = rays[ray].phi;
    const double theta = rays[ray].theta;
    double r[3];
    for (int a = 0; a < 3; ++a)
      r[a] = std::cos(theta) * d[a] + std::sin(theta) * (std::sin(phi) * u[a] + std::cos(phi) * v[a]);
    vtkMath::Normalize(r);
    const double end[3] = {p[0] + kRayLength * r[0], p[1] + kRayLength * r[1], p[2] + kRayLength * r[2]};
    ListHits(p, end, scratch);

    // First hit beyond the point's own triangles.
    const auto hit = std::find_if(scratch.hits.begin(), scratch.hits.end(), [&](const RayHit& h) {
      return !IsIncident(h.cellId, incident, numIncident);
    });
    if (hit == scratch.hits.end()) continue;

    // Hit points are kept in single precision, like the mesh; the distance is measured to that.
    double x[3];
    for (int a = 0; a < 3; ++a) x[a] = static_cast<float>(p[a] + hit->t * (end[a] - p[a]));
    const double distance = std::sqrt(vtkMath::Distance2BetweenPoints(p, x));
    cellNormals_->GetTuple(hit->cellId, m);
    vtkMath::Normalize(m);
    const double alpha = std::acos(-vtkMath::Dot(d, m));
    const double weight = 1.0 / theta;
    // The hit surface must face back towards the point; near-axis rays weigh too much.
    if (weight < kWeightLimit && alpha >= kHalfPi) {
      scratch.distances.push_back(distance);
      scratch.weights.push_back(weight);
    }
  }
}

double ShapeDiameterProbe::ValueAt(int pointId, const RayAngles* rays, int numRays, Scratch& scratch) const {
  AcceptRays(pointId, rays, numRays, scratch);
  return ShapeDiameterFromRays(scratch.distances, scratch.weights);
}

void ShapeDiameterOfPoints(const ShapeDiameterProbe& probe, const int* pointIds, int numIds, double coneAngle,
                           int numRays, float* values) {
  const double cosCone = std::cos(coneAngle);
  const std::size_t raysPerPoint = numRays > 0 ? static_cast<std::size_t>(numRays) : 0;
  const std::size_t pointsPerBlock = std::max<std::size_t>(1, kRaysPerBlock / std::max<std::size_t>(raysPerPoint, 1));
  std::vector<RayAngles> rays;
  for (std::size_t first = 0; first < static_cast<std::size_t>(std::max(numIds, 0)); first += pointsPerBlock) {
    const std::size_t count = std::min(pointsPerBlock, static_cast<std::size_t>(numIds) - first);
    DrawRayAngles(cosCone, count * raysPerPoint, rays);
    // Exceptions are carried back to this thread: not every threading back end of VTK forwards them.
    std::mutex failureLock;
    std::exception_ptr failure;
    vtkSMPTools::For(0, static_cast<vtkIdType>(count), [&](vtkIdType begin, vtkIdType end) {
      try {
        ShapeDiameterProbe::Scratch scratch;
        for (vtkIdType k = begin; k < end; ++k) {
          const std::size_t i = first + static_cast<std::size_t>(k);
          const int id = pointIds[i];
          const RayAngles* own = rays.data() + static_cast<std::size_t>(k) * raysPerPoint;
          values[i] = probe.HasPoint(id) ? static_cast<float>(probe.ValueAt(id, own, numRays, scratch))
                                         : std::numeric_limits<float>::quiet_NaN();
        }
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
      }
    });
    if (failure) std::rethrow_exception(failure);
  }
}
