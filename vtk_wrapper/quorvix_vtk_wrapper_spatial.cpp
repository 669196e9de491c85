#include "quorvix_vtk_wrapper.h"

#include <vtkKdTreePointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "qx_boundary_guard.h"

namespace {

// Index of the input point nearest to `queryPoint` by a k-d tree built for this one query. With no
// points VTK builds no tree, says so through its error channel and reports -1.
vtkIdType NearestPointId(const float* inPoints, int numPoints, const float queryPoint[3], double nearest[3]) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToFloat();
  points->SetNumberOfPoints(numPoints > 0 ? numPoints : 0);
  for (vtkIdType j = 0; j < numPoints; ++j) points->SetPoint(j, inPoints[3 * j], inPoints[3 * j + 1], inPoints[3 * j + 2]);
  auto cloud = vtkSmartPointer<vtkPolyData>::New();
  cloud->SetPoints(points);

  auto locator = vtkSmartPointer<vtkKdTreePointLocator>::New();
  locator->SetDataSet(cloud);
  locator->BuildLocator();
  const double query[3] = {queryPoint[0], queryPoint[1], queryPoint[2]};
  const vtkIdType id = locator->FindClosestPoint(query);
  if (id >= 0) cloud->GetPoint(id, nearest);
  return id;
}

}  // namespace

extern "C" {

QX_EXPORT void GetNearestPointID(const float* inPoints, int numPoints, const float* queryPoint, int* outId) {
  qx::guardedCall([&] {
    double nearest[3];
    *outId = static_cast<int>(NearestPointId(inPoints, numPoints, queryPoint, nearest));
  });
}

QX_EXPORT void GetNearestPointPos(const float* inPoints, int numPoints, const float* queryPoint, float* outPosition) {
  qx::guardedCall([&] {
    double nearest[3];
    if (NearestPointId(inPoints, numPoints, queryPoint, nearest) < 0) return;  // no point to report
    for (int k = 0; k < 3; ++k) outPosition[k] = static_cast<float>(nearest[k]);
  });
}

}  // extern "C"
