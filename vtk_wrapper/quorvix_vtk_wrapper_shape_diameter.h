#pragma once

// Shape diameter of mesh points: random rays into a cone around each point's inward direction, the
// first surface each ray meets beyond the point's own triangles, and a filtered weighted mean of the
// distances of the rays that meet a surface facing back.

#include <vtkIdList.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkStaticCellLocator.h>

#include <cstddef>
#include <vector>

#include "qx_export.h"
#include "quorvix_vtk_wrapper_per_point.h"

// a + (one draw of rand() / 2147483647.0) * (b - a).
QX_EXPORT double GetRandomDouble(double a, double b);

// Median of the floor(N/2) smallest values (a first quartile), found by partial selection, which
// reorders `values`. One value gives itself, none gives NaN.
QX_EXPORT double GetVectorMedian(std::vector<double>& values);

// Shape diameter of one point from its accepted rays (distances[k] has weight weights[k]):
// NaN without rays, the distance itself for one ray, otherwise the weighted mean of the distances
// within one standard deviation of the lower-half median, -2.0 outside (0, 100).
QX_EXPORT double ShapeDiameterFromRays(const std::vector<double>& distances, const std::vector<double>& weights);

// One ray's direction relative to its point: azimuth phi around the inward direction d and angle
// theta from d.
struct RayAngles {
  double phi;
  double theta;
};

// Takes `count` rays' angles from the process's generator in order, two draws a ray (phi first,
// then cos theta spread evenly over [cosCone, 1]).
void DrawRayAngles(double cosCone, std::size_t count, std::vector<RayAngles>& angles);

// One entry of a segment's hit list.
struct RayHit {
  double t;          // position along the segment, 0 at its start and 1 at its end
  vtkIdType cellId;
  bool entering;     // the segment passes from the outside of the surface to its inside here
};

// The call's working state: the poly-data with its normals and one cell locator over it. Built once
// per call; afterwards every query only reads it, so points may be measured on several threads.
class ShapeDiameterProbe {
 public:
  explicit ShapeDiameterProbe(const vtkSmartPointer<vtkPolyData>& polyData);

  // Scratch space of one thread.
  struct Scratch {
    vtkSmartPointer<vtkIdList> candidates = vtkSmartPointer<vtkIdList>::New();
    std::vector<RayHit> hits;
    std::vector<double> distances;
    std::vector<double> weights;
  };

  // Casts the rays rays[0 .. numRays - 1] from the point; fills scratch.distances and
  // scratch.weights with the accepted ones, in ray order.
  void AcceptRays(int pointId, const RayAngles* rays, int numRays, Scratch& scratch) const;

  bool HasPoint(int id) const { return IsPointOf(polyData_, id); }

  // Shape diameter of the point from those rays; NaN where the mesh has no surface.
  double ValueAt(int pointId, const RayAngles* rays, int numRays, Scratch& scratch) const;

 private:
  // Every crossing of the segment a -> b with the surface, by increasing t, leaving out each one whose
  // sense repeats the previous one's (a second crossing at a shared edge, or the point's own triangles
  // at t = 0 after the first).
  void ListHits(const double a[3], const double b[3], Scratch& scratch) const;

  // Whether a + t * direction, 0 <= t <= 1, crosses the cell; the crossing goes to `hit`.
  bool Crossing(const double a[3], const double direction[3], vtkIdType cellId, RayHit& hit) const;

  vtkSmartPointer<vtkPolyData> polyData_;
  vtkDataArray* pointNormals_ = nullptr;
  vtkDataArray* cellNormals_ = nullptr;
  vtkSmartPointer<vtkStaticCellLocator> locator_;
  std::vector<vtkIdType> triangles_;  // three point ids per cell, read without VTK's per-call state
  double locatorTolerance_ = 0.0;
};

// Shape diameters of the listed points into values[0 .. numIds - 1]: every point's rays are drawn
// first, in point order, so the values do not depend on how many threads measure them. Entries that
// are not points of the mesh get NaN and still take their draws.
void ShapeDiameterOfPoints(const ShapeDiameterProbe& probe, const int* pointIds, int numIds, double coneAngle,
                           int numRays, float* values);
