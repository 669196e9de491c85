#include "quorvix_vtk_wrapper.h"

#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <algorithm>
#include <cmath>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"

namespace {

constexpr float kUp[3] = {0, 0, 1};
constexpr float kReference[3] = {0, -1, 0};

void crossProduct(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float dotProduct(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Degrees of the single-precision arcsine of a vector's length. The length of a cross product of
// unit vectors can round to just above 1, where asin has no value; it is clamped to keep the
// rotation finite.
double angleOfLength(const float v[3]) {
  const float length = std::min(std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]), 1.0f);
  return static_cast<double>(std::asin(length)) * 180.0 / 3.141592653589793;
}

vtkSmartPointer<vtkPolyData> transformed(vtkPolyData* input, vtkTransform* transform) {
  auto filter = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
  filter->SetTransform(transform);
  filter->SetInputData(input);
  filter->Update();
  return filter->GetOutput();
}

// Cuts the mesh, turns the cut face onto z = 0 with the kept part above it, and centres the part
// over the origin in x and y. `normal` is normalised in place, as the caller's array will be.
vtkSmartPointer<vtkPolyData> alignedToBed(const vtkSmartPointer<vtkPolyData>& mesh, const float origin[3],
                                          float normal[3]) {
  const auto cut = GetPlanecutOutput(mesh, origin, normal, false);
  NormalizeFloatVector(normal);

  auto rotation = vtkSmartPointer<vtkTransform>::New();
  rotation->PostMultiply();

  // First rotation: the normal onto +Z. Straight down has no axis from the cross product; the
  // part is turned over about the x direction instead, so it too lands on z >= 0.
  float firstAxis[3];
  crossProduct(normal, kUp, firstAxis);
  double firstAngle = angleOfLength(firstAxis);
  if (dotProduct(normal, kUp) < 0) firstAngle = 180.0 - firstAngle;
  if (normal[0] == 0.0f && normal[1] == 0.0f && normal[2] < 0.0f) {
    firstAxis[0] = 1;
    firstAxis[1] = 0;
    firstAxis[2] = 0;
    firstAngle = 180.0;
  }
  ArbitraryRotateAroundAxis(rotation, origin, firstAxis, firstAngle);

  // Second rotation about the vertical: the steepest rising direction of the cut plane, taken
  // horizontally, onto -Y.
  float up[3] = {kUp[0], kUp[1], kUp[2]};
  float steepest[3];
  ProjectVectorOntoPlane(up, normal, steepest);
  float vertical[3] = {kUp[0], kUp[1], kUp[2]};
  float horizontal[3];
  ProjectVectorOntoPlane(steepest, vertical, horizontal);
  float secondAxis[3];
  crossProduct(horizontal, kReference, secondAxis);
  double secondAngle = angleOfLength(secondAxis);
  if (dotProduct(horizontal, kReference) < 0) secondAngle = 180.0 - secondAngle;
  if (secondAngle == 0.0 || secondAngle == 180.0)
    ArbitraryRotateAroundAxis(rotation, origin, kUp, secondAngle);
  else
    ArbitraryRotateAroundAxis(rotation, origin, secondAxis, secondAngle);

  rotation->Translate(-static_cast<double>(origin[0]), -static_cast<double>(origin[1]),
                      -static_cast<double>(origin[2]));
  const auto moved = transformed(cut, rotation);

  double centre[3];
  moved->GetCenter(centre);
  auto centring = vtkSmartPointer<vtkTransform>::New();
  centring->PostMultiply();
  centring->Translate(-centre[0], -centre[1], 0);
  return transformed(moved, centring);
}

}  // namespace

extern "C" {

QX_EXPORT void AlignToPrintingBed(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                  const float* planeOrigin, float* planeNormal, float* outPoints, int* outNumPoints,
                                  int* outTriangles, int* outNumTriangles) {
  qx::guardedCall([&] {
    const auto mesh = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    float normal[3] = {planeNormal[0], planeNormal[1], planeNormal[2]};
    const auto aligned = alignedToBed(mesh, planeOrigin, normal);
    MeshFromPolydata(aligned, outPoints, outNumPoints, outTriangles, outNumTriangles);
    std::copy(normal, normal + 3, planeNormal);
  });
}

}  // extern "C"
