// Per-point features: curvatures, shape diameter, principal-component features and average
// geodesic distance. Each feature's working lives in a file of its own; every export computes into
// temporaries and writes the caller's buffer last, so a failure inside leaves the buffer as it was.
// The oriented-bounding-box tree probe at the end is a development aid that no export calls.
#include <vtkCubeSource.h>
#include <vtkCurvatures.h>
#include <vtkIdList.h>
#include <vtkOBBTree.h>
#include <vtkPoints.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>
#include <vector>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper.h"
#include "quorvix_vtk_wrapper_curvature.h"
#include "quorvix_vtk_wrapper_devtools.h"
#include "quorvix_vtk_wrapper_geodesic.h"
#include "quorvix_vtk_wrapper_per_point.h"
#include "quorvix_vtk_wrapper_principal_components.h"
#include "quorvix_vtk_wrapper_shape_diameter.h"

namespace {

// Common body of the four curvature exports. The mesh is rebuilt from the caller's arrays on every
// call, so asking for two kinds of curvature converts it twice. vtkCurvatures stores each kind
// under an array name of its own, so curvatureType and arrayName form a pair and must be changed
// together.
void CurvatureExport(int curvatureType, const char* arrayName, const float* inPoints, int numPoints,
                     const int* inTriangles, int numTriangles, const int* pointIds, int numIds, float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    CurvaturesAtPoints(polyData, curvatureType, arrayName, pointIds, numIds, outValues);
  });
}

}  // namespace

extern "C" {

QX_EXPORT void GetPointsGaussianCurvature(const float* inPoints, int numPoints, const int* inTriangles,
                                          int numTriangles, const int* pointIds, int numIds, float* outValues) {
  // A name that does not belong to this code would look for an array that the filter did not
  // produce for it; the same holds for the three exports below.
  CurvatureExport(VTK_CURVATURE_GAUSS, "Gauss_Curvature", inPoints, numPoints, inTriangles, numTriangles, pointIds,
                  numIds, outValues);
}

QX_EXPORT void GetPointsMeanCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                      const int* pointIds, int numIds, float* outValues) {
  CurvatureExport(VTK_CURVATURE_MEAN, "Mean_Curvature", inPoints, numPoints, inTriangles, numTriangles, pointIds,
                  numIds, outValues);
}

QX_EXPORT void GetPointsMaxCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                     const int* pointIds, int numIds, float* outValues) {
  CurvatureExport(VTK_CURVATURE_MAXIMUM, "Maximum_Curvature", inPoints, numPoints, inTriangles, numTriangles,
                  pointIds, numIds, outValues);
}

QX_EXPORT void GetPointsMinCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                     const int* pointIds, int numIds, float* outValues) {
  CurvatureExport(VTK_CURVATURE_MINIMUM, "Minimum_Curvature", inPoints, numPoints, inTriangles, numTriangles,
                  pointIds, numIds, outValues);
}

QX_EXPORT void GetPointsSDF(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                            const int* pointIds, int numIds, double coneAngle, int numRays, float* outValues) {
  // The probe is built once and shared by all listed points, so the cost of preparing the mesh
  // does not grow with numIds.
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    const ShapeDiameterProbe probe(polyData);
    // Reseeded on every call, whatever the count: calls within one second draw alike.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Leaves outValues untouched for an empty list. It also has to come before the vector is
    // sized: a count of -1 cast to size_t would ask for an enormous allocation.
    if (numIds <= 0) return;
    std::vector<float> values(static_cast<std::size_t>(numIds));
    ShapeDiameterOfPoints(probe, pointIds, numIds, coneAngle, numRays, values.data());
    std::copy(values.begin(), values.end(), outValues);
  });
}

// Writes three values for the whole list, not one per point, so outValues needs room for three
// floats whatever numIds is.
QX_EXPORT void PCAStatistics(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                             const int* pointIds, int numIds, float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    // A negative count becomes an empty list here instead of a reversed iterator range.
    std::vector<int> ids(pointIds, pointIds + std::max(numIds, 0));
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // These NaN values are the answer when an id is rejected. With ids {0, 1, -1} the check below
    // fails, and all three stay NaN although two of the ids may be valid.
    float values[3] = {kNaN, kNaN, kNaN};
    // all_of is true for an empty list, so that case still reaches the computation, which answers
    // NaN for fewer than two points. The poly-data argument selects the C++ overload, so this is
    // not a call of the export itself.
    if (std::all_of(ids.begin(), ids.end(), [&](int id) { return IsPointOf(polyData, id); }))
      PCAStatistics(polyData, ids, values);
    std::copy(values, values + 3, outValues);
  });
}

// Needs no triangles: all numPoints points form one set, and three floats come back for it.
QX_EXPORT void PCASelectedPoints(const float* inPoints, int numPoints, float* outValues) {
  qx::guardedCall([&] {
    // Not initialised, so PrincipalValuesOfPoints has to set all three entries on each path that
    // returns normally; the copy below does not check them.
    float values[3];
    PrincipalValuesOfPoints(inPoints, numPoints, values);
    std::copy(values, values + 3, outValues);
  });
}

QX_EXPORT void GetPCAFeatureMagnitude(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                      const int* pointIds, int numIds, int nRing, float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    // The caller's buffer is passed straight on, so here the rule of writing it last has to be
    // kept inside PCAFeatureMagnitudes.
    PCAFeatureMagnitudes(polyData, pointIds, numIds, nRing, outValues);
  });
}

QX_EXPORT void GetAverageGeodesicDistance(const float* inPoints, int numPoints, const int* inTriangles,
                                          int numTriangles, const int* pointIds, int numIds, int nRing,
                                          float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    // Also hands over the caller's buffer directly. With nRing 0 each ring is the point alone, and
    // its average is 0 / 1 = 0.
    AverageGeodesicDistances(polyData, pointIds, numIds, nRing, outValues);
  });
}

}  // extern "C"

// Developer probe of the oriented-bounding-box tree's line queries on a cube.
void IntersectWithRay() {
  auto cube = vtkSmartPointer<vtkCubeSource>::New();
  cube->SetCenter(0.0, 0.0, 0.0);
  cube->SetXLength(2.0);
  cube->SetYLength(2.0);
  cube->SetZLength(2.0);
  // The tree below receives the output object, not a pipeline connection, so the source must have
  // run before that object is handed over.
  cube->Update();
  auto tree = vtkSmartPointer<vtkOBBTree>::New();
  tree->SetDataSet(cube->GetOutput());
  tree->BuildLocator();

  // The cube spans -1 to 1 on each axis, so the segment starts on the face x = -1 and leaves
  // through x = 1. With a length of 3, those crossings lie at t = 0 and t = 2/3.
  double start[3] = {-1.0, 0.0, 0.0};
  double end[3] = {2.0, 0.0, 0.0};
  // Starting values keep the printout below defined even if the query leaves some of them unset.
  double t = 0.0, x[3] = {0.0, 0.0, 0.0}, pcoords[3] = {0.0, 0.0, 0.0};
  int subId = 0;
  vtkIdType cellId = -1;
  // This form reports a single hit with its parameter and cell; 0.001 is the tolerance of the
  // test.
  const int found = tree->IntersectWithLine(start, end, 0.001, t, x, pcoords, subId, cellId);
  std::cout << "cellID: " << cellId << std::endl;

  auto hitPoints = vtkSmartPointer<vtkPoints>::New();
  auto hitCells = vtkSmartPointer<vtkIdList>::New();
  // This form collects the crossings along the segment, as points and cell ids, instead of one
  // hit.
  tree->IntersectWithLine(start, end, hitPoints, hitCells);
  // Adding +0.0 shows a negative zero (VTK's t for a hit at the segment's start) as 0.
  const auto shown = [](double value) { return value + 0.0; };
  double p[3];
  for (vtkIdType i = 0; i < hitPoints->GetNumberOfPoints(); ++i) {
    hitPoints->GetPoint(i, p);
    std::cout << shown(p[0]) << " " << shown(p[1]) << " " << shown(p[2]) << std::endl;
  }
  // Cells are counted separately from the points, so the two loops do not rely on equal lengths.
  for (vtkIdType i = 0; i < hitCells->GetNumberOfIds(); ++i) std::cout << hitCells->GetId(i) << std::endl;

  std::cout << "iD: " << found << std::endl;
  std::cout << "t: " << shown(t) << std::endl;
  std::cout << "x: " << shown(x[0]) << " " << shown(x[1]) << " " << shown(x[2]) << std::endl;
  std::cout << "pcoords: " << shown(pcoords[0]) << " " << shown(pcoords[1]) << " " << shown(pcoords[2]) << std::endl;
  std::cout << "subID: " << subId << std::endl;
}
