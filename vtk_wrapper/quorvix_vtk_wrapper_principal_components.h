#pragma once

// Principal-component features of mesh points: principal values of point sets, the ratio-vector
// magnitude of each point's N-ring and the area-weighted form per triangle, plus the set-up of VTK's
// PCA statistics that the bottom detection shares.

#include <vtkPCAStatistics.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <vector>

#include "qx_export.h"

// VTK's PCA statistics, derived model (eigenvalues and eigenvectors) computed, over columns x, y
// and z holding the coordinates of every point of the mesh in order, one row a point.
vtkSmartPointer<vtkPCAStatistics> CoordinatesPCA(const vtkSmartPointer<vtkPolyData>& polyData);

// The same over the listed points, one row for each entry of `pointIds` (repeats included).
vtkSmartPointer<vtkPCAStatistics> CoordinatesPCA(const vtkSmartPointer<vtkPolyData>& polyData,
                                                 const std::vector<int>& pointIds);

// PCAStatistics, 2 of 3: the C++ form behind the export, on poly-data and a point list.
// Eigenvalues of the sample covariance of the listed points, largest first, through VTK's PCA
// statistics; three NaN values when fewer than two points are listed.
QX_EXPORT void PCAStatistics(const vtkSmartPointer<vtkPolyData>& polyData, const std::vector<int>& pointIds,
                             float* outValues);

// Principal values, largest first, of the sample covariance (divisor n - 1) of n points given as
// x y z floats, centred in single precision.
void PrincipalValuesOfPoints(const float* inPoints, int numPoints, float outValues[3]);

// Norm of the 12 ratios between the principal values values[0], values[1], values[2].
QX_EXPORT float CalculateFeatureVectorMagnitude(const float* values);

// For each listed point, the ratio-vector magnitude of the principal values of its N-ring:
// outValues[i] belongs to pointIds[i].
void PCAFeatureMagnitudes(const vtkSmartPointer<vtkPolyData>& polyData, const int* pointIds, int numIds, int nRing,
                          float* outValues);

// Area-weighted principal values of every triangle over itself and its edge neighbours, three per
// triangle.
QX_EXPORT void WeightedPCA(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                           float* outValues);
