#include "quorvix_vtk_wrapper.h"

#include <vtkActor.h>
#include <vtkMath.h>
#include <vtkOBBTree.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_bottom.h"
#include "quorvix_vtk_wrapper_devtools.h"

namespace {

constexpr float kUp[3] = {0, 0, 1};
constexpr float kReference[3] = {0, -1, 0};

// The rotation that turns unit vector `from` onto unit vector `to`: `axis` = from x to, and the
// angle in degrees from the single-precision arcsine of the axis's length, 180 minus that when
// the two point apart. The length can round to just above 1, where asin has no value; it is
// clamped to keep the rotation finite.
double rotationOnto(const float from[3], const float to[3], float axis[3]) {
  vtkMath::Cross(from, to, axis);
  const float length = std::min(vtkMath::Norm(axis), 1.0f);
  const double angle = static_cast<double>(std::asin(length)) * 180.0 / vtkMath::Pi();
  return vtkMath::Dot(from, to) < 0 ? 180.0 - angle : angle;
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
  vtkMath::Normalize(normal);

  auto rotation = vtkSmartPointer<vtkTransform>::New();
  rotation->PostMultiply();

  // First rotation: the normal onto +Z. Straight down has no axis from the cross product; the
  // part is turned over about the x direction instead, so it too lands on z >= 0.
  float firstAxis[3];
  double firstAngle = rotationOnto(normal, kUp, firstAxis);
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
  const double secondAngle = rotationOnto(horizontal, kReference, secondAxis);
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

// Oriented bounding box of the whole mesh: corner plus the edge vectors of smallest and largest
// spread. The caller makes sure the mesh has points and triangles (VTK writes nothing otherwise).
void ConstructOBB(const vtkSmartPointer<vtkPolyData>& mesh, double corner[3], double minAxis[3], double maxAxis[3]) {
  double midAxis[3] = {0, 0, 0};
  double size[3] = {0, 0, 0};
  auto tree = vtkSmartPointer<vtkOBBTree>::New();
  tree->ComputeOBB(mesh, corner, maxAxis, midAxis, minAxis, size);
}

bool hasSurface(const vtkSmartPointer<vtkPolyData>& mesh) {
  return mesh->GetNumberOfPoints() > 0 && mesh->GetNumberOfPolys() > 0;
}

// Single-precision signed value of (corner - origin) . normal, the difference taken in double.
float signedValue(const double corner[3], const float origin[3], const float normal[3]) {
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(corner[k] - static_cast<double>(origin[k]));
  return vtkMath::Dot(d, normal);
}

bool necessaryCut(const vtkSmartPointer<vtkPolyData>& mesh, const float origin[3], const float normal[3]) {
  if (!hasSurface(mesh)) return false;
  double corner[3] = {0, 0, 0}, minAxis[3] = {0, 0, 0}, maxAxis[3] = {0, 0, 0};
  ConstructOBB(mesh, corner, minAxis, maxAxis);
  // The corner and its neighbours along the smallest and the largest spread; not the middle one.
  double alongMin[3], alongMax[3];
  for (int k = 0; k < 3; ++k) {
    alongMin[k] = corner[k] + minAxis[k];
    alongMax[k] = corner[k] + maxAxis[k];
  }
  return signedValue(corner, origin, normal) > 0 && signedValue(alongMin, origin, normal) > 0 &&
         signedValue(alongMax, origin, normal) > 0;
}

bool completeCut(const vtkSmartPointer<vtkPolyData>& mesh, const float origin[3], const float normal[3]) {
  auto bottomPoints = vtkSmartPointer<vtkPoints>::New();
  DetectBottom(mesh, normal, bottomPoints);
  // Exact coordinate look-up; NaN never equals anything, so it is left out.
  std::set<std::array<double, 3>> bottom;
  double p[3];
  for (vtkIdType i = 0; i < bottomPoints->GetNumberOfPoints(); ++i) {
    bottomPoints->GetPoint(i, p);
    if (!std::isnan(p[0]) && !std::isnan(p[1]) && !std::isnan(p[2])) bottom.insert({p[0], p[1], p[2]});
  }

  const float reversed[3] = {-normal[0], -normal[1], -normal[2]};
  const auto rest = GetPlanecutOutput(mesh, origin, reversed, false);
  vtkIdType matched = 0;
  for (vtkIdType i = 0; i < rest->GetNumberOfPoints(); ++i) {
    rest->GetPoint(i, p);
    if (bottom.count({p[0], p[1], p[2]})) ++matched;
  }
  // No bottom points: 0/0 is NaN and the answer is false.
  const double ratio = static_cast<double>(matched) / static_cast<double>(bottomPoints->GetNumberOfPoints());
  return ratio > 0.9;
}

}  // namespace

void VisualizeOBB(const vtkSmartPointer<vtkPolyData>& mesh, const vtkSmartPointer<vtkActor>& actor,
                  const double color[3], double corner[3], double maxAxis[3], double midAxis[3], double minAxis[3],
                  double size[3]) {
  auto tree = vtkSmartPointer<vtkOBBTree>::New();
  tree->SetDataSet(mesh);
  tree->BuildLocator();
  tree->ComputeOBB(mesh, corner, maxAxis, midAxis, minAxis, size);
  // Level 0 is the tree's root: the one box around all cells.
  auto box = vtkSmartPointer<vtkPolyData>::New();
  tree->GenerateRepresentation(0, box);

  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(box);
  actor->SetMapper(mapper);
  vtkProperty* property = actor->GetProperty();
  property->SetInterpolationToFlat();
  property->SetOpacity(0.5);
  property->EdgeVisibilityOn();
  property->SetColor(color[0], color[1], color[2]);
}

extern "C" {

QX_EXPORT bool IsValidPlaneCutByNecessity(const float* inPoints, int numPoints, const int* inTriangles,
                                          int numTriangles, const float* planeOrigin, const float* planeNormal) {
  return qx::guardedCall(false, [&] {
    return necessaryCut(PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles), planeOrigin, planeNormal);
  });
}

QX_EXPORT bool IsValidPlaneCutByCompleteness(const float* inPoints, int numPoints, const int* inTriangles,
                                             int numTriangles, const float* planeOrigin, const float* planeNormal) {
  return qx::guardedCall(false, [&] {
    return completeCut(PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles), planeOrigin, planeNormal);
  });
}

QX_EXPORT void AutoCorrectPlanecut(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                   const float* /*inPoints2*/, int /*numPoints2*/, const int* /*inTriangles2*/,
                                   int /*numTriangles2*/, bool positiveY, double offset, float* outPlaneOrigin,
                                   float* outPlaneNormal) {
  qx::guardedCall([&] {
    const auto mesh = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    const float direction[3] = {0, positiveY ? 1.0f : -1.0f, 0};
    double majorAxis[3], minorAxis[3], extremeCorner[3];
    PCAStatistics(mesh, direction, majorAxis, minorAxis, extremeCorner);
    const double step = positiveY ? -offset : offset;
    for (int k = 0; k < 3; ++k) {
      outPlaneOrigin[k] = static_cast<float>(extremeCorner[k] + step * minorAxis[k]);
      const float axis = static_cast<float>(minorAxis[k]);
      outPlaneNormal[k] = positiveY ? axis : -axis;
    }
  });
}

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
