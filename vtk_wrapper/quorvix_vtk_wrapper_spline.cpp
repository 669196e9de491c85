#include "quorvix_vtk_wrapper.h"

#include <vtkCardinalSpline.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSplineFilter.h>

#include <vector>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"

namespace {

// The input polyline as one line cell through all points, in order.
vtkSmartPointer<vtkPolyData> PolylineFrom(const float* inPoints, int numPoints) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToFloat();
  auto line = vtkSmartPointer<vtkCellArray>::New();
  if (numPoints > 0) {
    points->SetNumberOfPoints(numPoints);
    line->InsertNextCell(numPoints);
    for (vtkIdType j = 0; j < numPoints; ++j) {
      points->SetPoint(j, inPoints[3 * j], inPoints[3 * j + 1], inPoints[3 * j + 2]);
      line->InsertCellPoint(j);
    }
  }
  auto polyline = vtkSmartPointer<vtkPolyData>::New();
  polyline->SetPoints(points);
  polyline->SetLines(line);
  return polyline;
}

}  // namespace

extern "C" {

QX_EXPORT bool CardinalSplineFit(const float* inPoints, int numPoints, float* outPoints, int* outNumPoints,
                                 double rangeMin, double rangeMax, double segmentLength) {
  if (rangeMin > rangeMax) return false;
  if (numPoints == 1) {
    *outNumPoints = 0;
    return false;
  }
  return qx::guardedCall(false, [&] {
    auto spline = vtkSmartPointer<vtkCardinalSpline>::New();
    // Only checked above: the filter's per-coordinate copies do not take the range.
    spline->SetParametricRange(rangeMin, rangeMax);

    auto filter = vtkSmartPointer<vtkSplineFilter>::New();
    filter->SetInputData(PolylineFrom(inPoints, numPoints));
    filter->SetSpline(spline);
    filter->SetSubdivide(VTK_SUBDIVIDE_LENGTH);
    filter->SetLength(segmentLength);
    filter->Update();

    // The result is one polyline: the triangle side of the copy-out gets room for exactly the
    // polygons there are (none), and is dropped.
    vtkPolyData* resampled = filter->GetOutput();
    std::vector<int> unusedTriangles(3 * static_cast<std::size_t>(resampled->GetNumberOfPolys()));
    int unusedCount = 0;
    MeshFromPolydata(resampled, outPoints, outNumPoints, unusedTriangles.data(), &unusedCount);
    return true;
  });
}

}  // extern "C"
