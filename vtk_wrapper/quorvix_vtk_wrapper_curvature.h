#pragma once

// Curvatures of a triangle mesh at listed points, through VTK's curvature filter.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

// Runs the filter for `curvatureType` (VTK_CURVATURE_*) over the whole mesh and writes its array
// `arrayName` at each listed point: outValues[i] belongs to pointIds[i]. Principal curvatures are 0
// where H^2 - K < 0; every point is 0 when the mesh has no triangle.
void CurvaturesAtPoints(const vtkSmartPointer<vtkPolyData>& polyData, int curvatureType, const char* arrayName,
                        const int* pointIds, int numIds, float* outValues);
