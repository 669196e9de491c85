/*
 * Applies a list of scale, rotate and translate operations to a triangle mesh. The list is folded
 * into one transform first, so the filter passes over the points once however many operations
 * there are. The result goes out through the caller's arrays.
 */
#include "quorvix_vtk_wrapper.h"

#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"

namespace {

// Callers pass these values as plain ints in opCodes, so renumbering them changes what existing
// calls do.
enum TransformCode { kScale = 1, kRotate = 2, kTranslate = 3 };

// The list as one post-multiplied transform: each operation acts on the result of those before it.
// Unknown codes are skipped and take no parameters.
vtkSmartPointer<vtkTransform> TransformFromList(const int* opCodes, int numOps, const float* opParams) {
  auto transform = vtkSmartPointer<vtkTransform>::New();
  // VTK pre-multiplies by default, which would apply the list last to first. Scale 2 then
  // translate 5 takes x = 1 to 7 here, but to 12 pre-multiplied.
  transform->PostMultiply();
  const float* p = opParams;
  for (int i = 0; i < numOps; ++i) {
    switch (opCodes[i]) {
      case kScale:
        transform->Scale(p[0], p[1], p[2]);
        p += 3;
        break;
      // Seven floats: two triples, then a scalar at p[6]. The step must match, or later operations
      // read shifted parameters.
      case kRotate:
        ArbitraryRotateAroundAxis(transform, p, p + 3, p[6]);
        p += 7;
        break;
      case kTranslate:
        transform->Translate(p[0], p[1], p[2]);
        p += 3;
        break;
      default:
        break;
    }
  }
  return transform;
}

}  // namespace

extern "C" {

QX_EXPORT bool ConcatenateTransformations(const float* inPoints, int numPoints, const int* inTriangles,
                                          int numTriangles, const int* opCodes, int numOps, const float* opParams,
                                          float* outPoints, int* outNumPoints, int* outTriangles,
                                          int* outNumTriangles) {
  return qx::guardedCall(false, [&] {
    const auto mesh = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    auto filter = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    filter->SetTransform(TransformFromList(opCodes, numOps, opParams));
    filter->SetInputData(mesh);
    // The output holds no transformed mesh until this runs.
    filter->Update();
    MeshFromPolydata(filter->GetOutput(), outPoints, outNumPoints, outTriangles, outNumTriangles);
    return true;
  });
}

}  // extern "C"
