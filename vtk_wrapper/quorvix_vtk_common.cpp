#include "quorvix_vtk_common.h"

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkPoints.h>
#include <vtkPolyDataNormals.h>

#include <cstdint>

vtkSmartPointer<vtkPolyData> PolydataFromMesh(const float* inPoints, int numPoints, const int* inTriangles,
                                              int numTriangles) {
  auto polyData = vtkSmartPointer<vtkPolyData>::New();

  // Single-precision point set filled in bulk: the floats are stored as they came.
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

  auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
  normals->SetInputData(polyData);
  normals->ComputePointNormalsOn();
  normals->ComputeCellNormalsOn();
  normals->SetConsistency(1);
  normals->SplittingOff();
  normals->Update();
  return normals->GetOutput();
}

void MeshFromPolydata(const vtkSmartPointer<vtkPolyData>& polyData, float* outPoints, int* outNumPoints,
                      int* outTriangles, int* outNumTriangles) {
  const vtkIdType pointCount = polyData->GetNumberOfPoints();
  *outNumPoints = static_cast<int>(static_cast<std::int32_t>(pointCount));
  *outNumTriangles = static_cast<int>(static_cast<std::int32_t>(polyData->GetNumberOfCells()));

  double point[3];
  for (vtkIdType j = 0; j < pointCount; ++j) {
    polyData->GetPoint(j, point);
    outPoints[3 * j] = static_cast<float>(point[0]);
    outPoints[3 * j + 1] = static_cast<float>(point[1]);
    outPoints[3 * j + 2] = static_cast<float>(point[2]);
  }

  vtkCellArray* polys = polyData->GetPolys();
  if (!polys) return;
  vtkIdType written = 0;
  vtkIdType size = 0;
  const vtkIdType* ids = nullptr;
  for (polys->InitTraversal(); polys->GetNextCell(size, ids);) {
    // Polygons with fewer than three points have no triangle to give.
    if (size < 3) continue;
    for (int k = 0; k < 3; ++k) outTriangles[3 * written + k] = static_cast<int>(static_cast<std::int32_t>(ids[k]));
    ++written;
  }
}
