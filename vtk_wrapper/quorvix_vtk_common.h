#pragma once

// Working structures of the mesh analysis library and the operations every export rests on:
// the flat-array conversions and the plane cut with its rotation helpers.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "qx_export.h"

// Flat input arrays -> poly-data, always passed through the normals filter
// (consistent orientation, no splitting, point and cell normals).
vtkSmartPointer<vtkPolyData> PolydataFromMesh(const float* inPoints, int numPoints,
                                              const int* inTriangles, int numTriangles);

// Poly-data -> caller buffers: both counts first (the cell count counts all cells), then the
// points, then the first three ids of every polygon.
void MeshFromPolydata(const vtkSmartPointer<vtkPolyData>& polyData, float* outPoints, int* outNumPoints,
                      int* outTriangles, int* outNumTriangles);

// The polygons with point normals, and cell normals when asked, oriented consistently; no point is
// split.
vtkSmartPointer<vtkPolyData> WithConsistentNormals(vtkPolyData* input, bool cellNormals);

// The part of a closed surface strictly on the side the normal points to, capped in the plane.
vtkSmartPointer<vtkPolyData> GetPlanecutOutput(const vtkSmartPointer<vtkPolyData>& mesh, const float planeOrigin[3],
                                               const float planeNormal[3], bool withNormals);

// Normalises `vector` and `normal` in place; writes the unit projection of `vector` onto the plane
// perpendicular to `normal`.
void ProjectVectorOntoPlane(float vector[3], float normal[3], float outProjection[3]);

// Appends (post-multiply) a rotation by `angleDegrees` about `rotationAxis` through `center`.
void ArbitraryRotateAroundAxis(vtkTransform* transform, const float center[3], const float rotationAxis[3],
                               double angleDegrees);
