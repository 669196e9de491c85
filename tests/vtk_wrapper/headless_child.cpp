// Child of the headless test, run with no DISPLAY: loads the library and calls a few exports and
// the two viewing aids (the bounding box builds rendering objects; the curve viewer has no display
// to open), one report line each.
//   headless_child <library>
#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSplineFilter.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "library_loader.h"
#include "quorvix_vtk_common.h"

namespace {

using DummyMesh = void(float*, int*, int*, int*);
using PlaneCut = void(const float*, int, const int*, int, const float*, const float*, float*, int*, int*, int*);
using PlaneVerdict = bool(const float*, int, const int*, int, const float*, const float*);
using SplineFit = bool(const float*, int, float*, int*, double, double, double);
using PerPoint = void(const float*, int, const int*, int, const int*, int, float*);
using BoxViewer = void(const vtkSmartPointer<vtkPolyData>&, const vtkSmartPointer<vtkActor>&, const double*, double*,
                       double*, double*, double*, double*);
using CurveViewer = void(const vtkSmartPointer<vtkPolyData>&, const vtkSmartPointer<vtkSplineFilter>&);

}  // namespace

// Exit status 2 means the child was started wrongly. What the calls return never alters the
// status, so an unexpected result shows only in its report line.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: headless_child <library>" << std::endl;
    return 2;
  }
  // Tests for presence, not content: a DISPLAY set to an empty string is refused too.
  if (std::getenv("DISPLAY")) {
    std::cerr << "DISPLAY is set" << std::endl;
    return 2;
  }
  const qx::test::LoadedLibrary lib(argv[1]);
  // std::endl flushes each report line, so if a later call ends the process, the output still
  // shows how far it got.
  std::cout << "loaded" << std::endl;

  // The radius-10 sphere of the self-test: 9,802 points, 19,600 triangles.
  std::vector<float> points(3 * 9802);
  // The export is told no capacity, so both buffers must hold the full sphere: 100 * 98 + 2 points
  // and 2 * 100 * 98 triangles.
  std::vector<int> triangles(3 * 19600);
  int numPoints = 0, numTriangles = 0;
  lib.bind<DummyMesh>("TestGetDummyMeshDataFromVTK")(points.data(), &numPoints, triangles.data(), &numTriangles);
  std::cout << "sphere: " << numPoints << " points, " << numTriangles << " triangles" << std::endl;

  const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
  // Twice the input's size, because clipping adds points and cap triangles in the plane and this
  // call takes no capacity either.
  std::vector<float> cutPoints(3 * 2 * 9802);
  std::vector<int> cutTriangles(3 * 2 * 19600);
  int cutNumPoints = 0, cutNumTriangles = 0;
  lib.bind<PlaneCut>("ClipClosedSurface")(points.data(), numPoints, triangles.data(), numTriangles, origin, up,
                                          cutPoints.data(), &cutNumPoints, cutTriangles.data(), &cutNumTriangles);
  // Starts false for an empty result, so a cut that returns nothing is not reported as kept.
  // Points lying in the plane have z = 0 and count as above.
  bool above = cutNumPoints > 0;
  for (int i = 0; i < cutNumPoints; ++i) above = above && cutPoints[3 * i + 2] >= 0.0f;
  std::cout << "upper half: " << (above ? "kept" : "not kept") << std::endl;

  const float below[3] = {0, 0, -20};
  const bool necessary = lib.bind<PlaneVerdict>("IsValidPlaneCutByNecessity")(points.data(), numPoints,
                                                                              triangles.data(), numTriangles, below, up);
  std::cout << "plane below the sphere: " << (necessary ? "valid" : "not valid") << std::endl;

  const float segment[6] = {0, 0, 0, 10, 0, 0};
  // Room for eight points, which is the most this call may write.
  std::vector<float> resampled(3 * 8);
  int numResampled = 0;
  lib.bind<SplineFit>("CardinalSplineFit")(segment, 2, resampled.data(), &numResampled, 0, 1, 2.5);
  std::cout << "spline: " << numResampled << " points" << std::endl;

  const int pointId = 0;
  float curvature = 0;
  lib.bind<PerPoint>("GetPointsGaussianCurvature")(points.data(), numPoints, triangles.data(), numTriangles,
                                                   &pointId, 1, &curvature);
  std::cout << "Gaussian curvature: " << (std::isfinite(curvature) ? "finite" : "not finite") << std::endl;

  auto actor = vtkSmartPointer<vtkActor>::New();
  const double colour[3] = {1, 0, 0};
  // The box export writes to these five arrays, so they need no initial values; only the actor is
  // looked at afterwards.
  double corner[3], maxAxis[3], midAxis[3], minAxis[3], size[3];
  // This export has C++ linkage, so it is looked up by its mangled name, which encodes the
  // parameter types. A change to its signature changes the symbol, and both this string and the
  // BoxViewer alias must then follow; the alias alone decides how the arguments are passed.
  lib.bind<BoxViewer>("_Z12VisualizeOBBRK15vtkSmartPointerI11vtkPolyDataERKS_I8vtkActorEPKdPdSA_SA_SA_SA_")(
      PolydataFromMesh(points.data(), numPoints, triangles.data(), numTriangles), actor, colour, corner, maxAxis,
      midAxis, minAxis, size);
  // An actor has no mapper until one is set, so a call that attached none is reported as 0 points
  // instead of dereferencing null.
  vtkMapper* mapper = actor->GetMapper();
  std::cout << "box actor: " << (mapper ? mapper->GetInput()->GetNumberOfPoints() : 0) << " points" << std::endl;

  // With no display to open, the curve viewer returns instead of taking the process down in VTK's
  // X interactor.
  auto curve = PolydataFromMesh(segment, 2, nullptr, 0);
  // The null triangle pointer above is fine because the count is 0, so PolydataFromMesh never
  // reads it.
  auto filter = vtkSmartPointer<vtkSplineFilter>::New();
  filter->SetInputData(curve);
  lib.bind<CurveViewer>("_Z14VisualizeCurveRK15vtkSmartPointerI11vtkPolyDataERKS_I15vtkSplineFilterE")(curve, filter);
  // Reaching this line is the result itself: had the viewer ended the process, the line would be
  // absent.
  std::cout << "curve viewer: returned" << std::endl;
  return 0;
}
