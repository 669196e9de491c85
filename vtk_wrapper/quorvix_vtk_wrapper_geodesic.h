#pragma once

// Average geodesic distance of listed points over their N-rings, along mesh edges.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

// For each listed point, the mean over its N-ring of the shortest edge-path length that stays inside
// that ring (100000 for a ring member it cannot reach): outValues[i] belongs to pointIds[i].
void AverageGeodesicDistances(const vtkSmartPointer<vtkPolyData>& polyData, const int* pointIds, int numIds, int nRing,
                              float* outValues);
