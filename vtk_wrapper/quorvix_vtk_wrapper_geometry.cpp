#include "quorvix_vtk_wrapper.h"

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"

extern "C" {

QX_EXPORT void ClipClosedSurface(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                 const float* planeOrigin, const float* planeNormal, float* outPoints,
                                 int* outNumPoints, int* outTriangles, int* outNumTriangles) {
  qx::guardedCall([&] {
    const auto mesh = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    const auto cut = GetPlanecutOutput(mesh, planeOrigin, planeNormal, false);
    MeshFromPolydata(cut, outPoints, outNumPoints, outTriangles, outNumTriangles);
  });
}

}  // extern "C"
