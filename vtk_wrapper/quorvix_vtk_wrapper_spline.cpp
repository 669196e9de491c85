#include "quorvix_vtk_wrapper.h"

#include <vtkActor.h>
#include <vtkCardinalSpline.h>
#include <vtkCellArray.h>
#include <vtkGlyph3DMapper.h>
#include <vtkNamedColors.h>
#include <vtkObject.h>
#include <vtkOutputWindow.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkSplineFilter.h>

#include <vector>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_devtools.h"
#include "quorvix_x_display.h"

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

// An actor drawing a sphere of `radius` (10 x 10 facets) at every point of the mapper's input.
vtkSmartPointer<vtkActor> SphereGlyphs(double radius, const vtkSmartPointer<vtkGlyph3DMapper>& mapper) {
  auto sphere = vtkSmartPointer<vtkSphereSource>::New();
  sphere->SetRadius(radius);
  sphere->SetThetaResolution(10);
  sphere->SetPhiResolution(10);
  mapper->SetSourceConnection(sphere->GetOutputPort());
  // The radius as given, whatever scalars the points carry.
  mapper->SetScaling(false);
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  return actor;
}

}  // namespace

void VisualizeCurve(const vtkSmartPointer<vtkPolyData>& polyData, const vtkSmartPointer<vtkSplineFilter>& splineFilter) {
  // Declared first, so it is closed after the window that uses it is gone.
  const XDisplayConnection connection;
  if (!connection.display()) {
    // VTK's warning macros would carry this file's build path into the library.
    if (vtkObject::GetGlobalWarningDisplay())
      vtkOutputWindowDisplayWarningText("VisualizeCurve: no X display can be opened, so there is no window to show the curve in\n");
    return;
  }
  auto colors = vtkSmartPointer<vtkNamedColors>::New();

  auto inputMapper = vtkSmartPointer<vtkGlyph3DMapper>::New();
  inputMapper->SetInputData(polyData);
  const auto inputPoints = SphereGlyphs(0.04, inputMapper);
  inputPoints->GetProperty()->SetColor(colors->GetColor3d("Banana").GetData());
  inputPoints->GetProperty()->SetOpacity(0.6);

  auto lineMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  lineMapper->SetInputConnection(splineFilter->GetOutputPort());
  auto line = vtkSmartPointer<vtkActor>::New();
  line->SetMapper(lineMapper);

  auto outputMapper = vtkSmartPointer<vtkGlyph3DMapper>::New();
  outputMapper->SetInputConnection(splineFilter->GetOutputPort());
  const auto outputPoints = SphereGlyphs(0.02, outputMapper);
  outputPoints->GetProperty()->SetColor(colors->GetColor3d("Tomato").GetData());

  auto renderer = vtkSmartPointer<vtkRenderer>::New();
  renderer->AddActor(inputPoints);
  renderer->AddActor(line);
  renderer->AddActor(outputPoints);
  auto window = vtkSmartPointer<vtkRenderWindow>::New();
  window->SetDisplayId(connection.display());
  window->SetSize(1200, 1200);
  window->AddRenderer(renderer);
  auto interactor = vtkSmartPointer<vtkRenderWindowInteractor>::New();
  interactor->SetRenderWindow(window);
  window->Render();
  // Runs until the window is closed.
  interactor->Start();
}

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
