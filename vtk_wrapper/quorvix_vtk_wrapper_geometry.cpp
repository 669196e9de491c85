/*
 * Offers plane cutting, boolean combination and hole filling on triangle meshes passed as plain
 * arrays. Each export turns its input into poly-data, runs the operation and copies the result out
 * through MeshFromPolydata as points, triangles and their counts. No state is kept between calls.
 * No buffer capacity is passed in, so the caller must provide output arrays large enough for the
 * result.
 */
#include "quorvix_vtk_wrapper.h"

#include <vtkBooleanOperationPolyDataFilter.h>
#include <vtkFillHolesFilter.h>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"

namespace {

// Host codes 1, 2, 3 -> the filter's union, intersection, difference; -1 for any other code.
int BooleanFilterOperation(int operation) {
  // The filter numbers its operations from 0, so -1 cannot be mistaken for a real one.
  switch (operation) {
    case 1:
      return vtkBooleanOperationPolyDataFilter::VTK_UNION;
    case 2:
      return vtkBooleanOperationPolyDataFilter::VTK_INTERSECTION;
    case 3:
      return vtkBooleanOperationPolyDataFilter::VTK_DIFFERENCE;
    default:
      return -1;
  }
}

}  // namespace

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

QX_EXPORT bool BooleanOperation(const float* inPointsA, int numPointsA, const int* inTrianglesA, int numTrianglesA,
                                const float* inPointsB, int numPointsB, const int* inTrianglesB, int numTrianglesB,
                                int operation, float* outPoints, int* outNumPoints, int* outTriangles,
                                int* outNumTriangles) {
  return qx::guardedCall(false, [&] {
    const auto meshA = PolydataFromMesh(inPointsA, numPointsA, inTrianglesA, numTrianglesA);
    const auto meshB = PolydataFromMesh(inPointsB, numPointsB, inTrianglesB, numTrianglesB);
    const int filterOperation = BooleanFilterOperation(operation);
    // An unknown code ends here with false, before any output argument is written.
    if (filterOperation < 0) return false;

    auto boolean = vtkSmartPointer<vtkBooleanOperationPolyDataFilter>::New();
    boolean->SetOperation(filterOperation);
    // Input order matters for the difference, which keeps A minus B; swapping the two ports would
    // give B minus A.
    boolean->SetInputData(0, meshA);
    boolean->SetInputData(1, meshB);
    boolean->Update();
    MeshFromPolydata(boolean->GetOutput(), outPoints, outNumPoints, outTriangles, outNumTriangles);
    // True tells that the filter ran and its output was copied, not that the result contains
    // triangles.
    return true;
  });
}

QX_EXPORT void FillHoles(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                         float* outPoints, int* outNumPoints, int* outTriangles, int* outNumTriangles) {
  qx::guardedCall([&] {
    const auto mesh = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    auto filler = vtkSmartPointer<vtkFillHolesFilter>::New();
    filler->SetInputData(mesh);
    // The limit is a radius, in mesh units, of the sphere around a hole; larger holes stay open.
    filler->SetHoleSize(800.0);
    filler->Update();

    // The new triangles take the winding of their neighbours; no point is split.
    MeshFromPolydata(WithConsistentNormals(filler->GetOutput(), false), outPoints, outNumPoints, outTriangles,
                     outNumTriangles);
  });
}

}  // extern "C"
