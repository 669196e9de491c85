#include "quorvix_vtk_wrapper_curvature.h"

#include <vtkCurvatures.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>

#include "quorvix_vtk_wrapper_per_point.h"

void CurvaturesAtPoints(const vtkSmartPointer<vtkPolyData>& polyData, int curvatureType, const char* arrayName,
                        const int* pointIds, int numIds, float* outValues) {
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
}
