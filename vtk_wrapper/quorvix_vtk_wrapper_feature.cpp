// Per-point features: curvatures, shape diameter, principal-component features and average
// geodesic distance. Each feature's working lives in a file of its own; every export computes into
// temporaries and writes the caller's buffer last, so a failure inside leaves the buffer as it was.
#include <vtkCurvatures.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper.h"
#include "quorvix_vtk_wrapper_curvature.h"
#include "quorvix_vtk_wrapper_geodesic.h"
#include "quorvix_vtk_wrapper_per_point.h"
#include "quorvix_vtk_wrapper_principal_components.h"
#include "quorvix_vtk_wrapper_shape_diameter.h"

namespace {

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

QX_EXPORT void PCAStatistics(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                             const int* pointIds, int numIds, float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    std::vector<int> ids(pointIds, pointIds + std::max(numIds, 0));
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    float values[3] = {kNaN, kNaN, kNaN};
    if (std::all_of(ids.begin(), ids.end(), [&](int id) { return IsPointOf(polyData, id); }))
      PCAStatistics(polyData, ids, values);
    std::copy(values, values + 3, outValues);
  });
}

QX_EXPORT void PCASelectedPoints(const float* inPoints, int numPoints, float* outValues) {
  qx::guardedCall([&] {
    float values[3];
    PrincipalValuesOfPoints(inPoints, numPoints, values);
    std::copy(values, values + 3, outValues);
  });
}

QX_EXPORT void GetPCAFeatureMagnitude(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                      const int* pointIds, int numIds, int nRing, float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    PCAFeatureMagnitudes(polyData, pointIds, numIds, nRing, outValues);
  });
}

QX_EXPORT void GetAverageGeodesicDistance(const float* inPoints, int numPoints, const int* inTriangles,
                                          int numTriangles, const int* pointIds, int numIds, int nRing,
                                          float* outValues) {
  qx::guardedCall([&] {
    auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    AverageGeodesicDistances(polyData, pointIds, numIds, nRing, outValues);
  });
}

}  // extern "C"
