#include "quorvix_vtk_common.h"

#include <vtkCellArray.h>
#include <vtkClipClosedSurface.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkMath.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkPoints.h>
#include <vtkPolyDataNormals.h>

#include <algorithm>
#include <cstdint>

vtkSmartPointer<vtkPolyData> PolydataFromMesh(const float* inPoints, int numPoints, const int* inTriangles,
                                              int numTriangles) {
  auto polyData = vtkSmartPointer<vtkPolyData>::New();

  // Single-precision point set filled in bulk: the floats are stored as they came. A failed
  // allocation throws std::bad_alloc from VTK's arrays before anything is written.
  auto coordinates = vtkSmartPointer<vtkFloatArray>::New();
  coordinates->SetNumberOfComponents(3);
  coordinates->SetNumberOfTuples(numPoints);
  float* pointStore = coordinates->GetPointer(0);
  for (vtkIdType i = 0; i < 3 * static_cast<vtkIdType>(numPoints); ++i) pointStore[i] = inPoints[i];
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetData(coordinates);

  // One triangle cell per input triple, in input order: offsets 0, 3, 6, ... and the ids
  // sign-extended to vtkIdType.
  auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
  offsets->SetNumberOfValues(static_cast<vtkIdType>(numTriangles) + 1);
  vtkIdType* offsetStore = offsets->GetPointer(0);
  for (vtkIdType t = 0; t <= numTriangles; ++t) offsetStore[t] = 3 * t;
  auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
  connectivity->SetNumberOfValues(3 * static_cast<vtkIdType>(numTriangles));
  vtkIdType* idStore = connectivity->GetPointer(0);
  for (vtkIdType i = 0; i < 3 * static_cast<vtkIdType>(numTriangles); ++i)
    idStore[i] = static_cast<vtkIdType>(inTriangles[i]);
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  cells->SetData(offsets, connectivity);

  polyData->SetPoints(points);
  polyData->SetPolys(cells);

  return WithConsistentNormals(polyData, true);
}

namespace {

std::int32_t low32(vtkIdType id) { return static_cast<std::int32_t>(id); }

void writePoints(vtkPolyData* polyData, vtkIdType pointCount, float* outPoints) {
  // Single-precision point sets copy straight out; anything else is narrowed value by value.
  auto* floats = vtkFloatArray::FastDownCast(polyData->GetPoints() ? polyData->GetPoints()->GetData() : nullptr);
  if (floats && floats->GetNumberOfComponents() == 3) {
    std::copy_n(floats->GetPointer(0), 3 * pointCount, outPoints);
    return;
  }
  double point[3];
  for (vtkIdType j = 0; j < pointCount; ++j) {
    polyData->GetPoint(j, point);
    for (int k = 0; k < 3; ++k) outPoints[3 * j + k] = static_cast<float>(point[k]);
  }
}

// Polygons with fewer than three points have no triangle to give.
template <typename Offsets, typename Connectivity>
void writePolygons(const Offsets* offsets, const Connectivity* connectivity, vtkIdType cellCount, int* outTriangles) {
  vtkIdType written = 0;
  for (vtkIdType c = 0; c < cellCount; ++c) {
    const auto begin = offsets[c];
    if (offsets[c + 1] - begin < 3) continue;
    for (int k = 0; k < 3; ++k) outTriangles[3 * written + k] = low32(static_cast<vtkIdType>(connectivity[begin + k]));
    ++written;
  }
}

}  // namespace

void MeshFromPolydata(const vtkSmartPointer<vtkPolyData>& polyData, float* outPoints, int* outNumPoints,
                      int* outTriangles, int* outNumTriangles) {
  const vtkIdType pointCount = polyData->GetNumberOfPoints();
  *outNumPoints = low32(pointCount);
  *outNumTriangles = low32(polyData->GetNumberOfCells());
  writePoints(polyData, pointCount, outPoints);

  vtkCellArray* polys = polyData->GetPolys();
  if (!polys || polys->GetNumberOfCells() == 0) return;
  if (polys->IsStorage64Bit())
    writePolygons(polys->GetOffsetsArray64()->GetPointer(0), polys->GetConnectivityArray64()->GetPointer(0),
                  polys->GetNumberOfCells(), outTriangles);
  else
    writePolygons(polys->GetOffsetsArray32()->GetPointer(0), polys->GetConnectivityArray32()->GetPointer(0),
                  polys->GetNumberOfCells(), outTriangles);
}

vtkSmartPointer<vtkPolyData> WithConsistentNormals(vtkPolyData* input, bool cellNormals) {
  auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
  normals->SetInputData(input);
  normals->ComputePointNormalsOn();
  normals->SetComputeCellNormals(cellNormals);
  normals->SetConsistency(1);
  normals->SplittingOff();
  normals->Update();
  return normals->GetOutput();
}

vtkSmartPointer<vtkPolyData> GetPlanecutOutput(const vtkSmartPointer<vtkPolyData>& mesh, const float planeOrigin[3],
                                               const float planeNormal[3], bool withNormals) {
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(planeOrigin[0], planeOrigin[1], planeOrigin[2]);
  plane->SetNormal(planeNormal[0], planeNormal[1], planeNormal[2]);
  auto planes = vtkSmartPointer<vtkPlaneCollection>::New();
  planes->AddItem(plane);

  // The filter's defaults are what the host expects: capped faces, no outline, no point data, tolerance 1e-6.
  auto clip = vtkSmartPointer<vtkClipClosedSurface>::New();
  clip->SetInputData(mesh);
  clip->SetClippingPlanes(planes);
  clip->Update();
  vtkSmartPointer<vtkPolyData> cut = clip->GetOutput();
  return withNormals ? WithConsistentNormals(cut, false) : cut;
}

void ProjectVectorOntoPlane(float vector[3], float normal[3], float outProjection[3]) {
  // Single-precision lengths ((x² + y²) + z²); a zero vector stays as it is.
  vtkMath::Normalize(vector);
  vtkMath::Normalize(normal);
  // (x·x′ + y·y′) + z·z′ is (y·y′ + x·x′) + z·z′ to the bit: the first two terms commute.
  const float d = vtkMath::Dot(vector, normal);
  for (int k = 0; k < 3; ++k) outProjection[k] = vector[k] - d * normal[k];
  vtkMath::Normalize(outProjection);
}

void ArbitraryRotateAroundAxis(vtkTransform* transform, const float center[3], const float rotationAxis[3],
                               double angleDegrees) {
  transform->PostMultiply();
  transform->Translate(-static_cast<double>(center[0]), -static_cast<double>(center[1]),
                       -static_cast<double>(center[2]));
  // vtkTransform adds nothing for a zero angle or a zero axis.
  transform->RotateWXYZ(angleDegrees, rotationAxis[0], rotationAxis[1], rotationAxis[2]);
  transform->Translate(center[0], center[1], center[2]);
}
