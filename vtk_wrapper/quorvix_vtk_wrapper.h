#pragma once

// The exports of libquorvix-vtk-wrapper: plain C names, flat arrays in, caller buffers out.

#include "qx_export.h"

extern "C" {

// --- Mesh files and self-tests ---

// Paths are `pathLength` bytes (no NUL needed). Colours are red, green, blue per point, 0 to 255.

// Reads a PLY file. Counts 0 for a missing or malformed file; colours -1 everywhere when the file
// has none. Switches VTK's warning display off for the whole process, on every call.
QX_EXPORT void GetPlyMeshDataFromVTK(const char* path, int pathLength, float* outPoints, int* outNumPoints,
                                     int* outTriangles, int* outNumTriangles, int* outColors);
// Writes binary PLY; colours (low byte of each) only when no value is negative.
QX_EXPORT void WritePlyMeshData(const char* path, int pathLength, const float* inPoints, int numPoints,
                                const int* inTriangles, int numTriangles, const int* inColors);
// Self-tests of the mesh exchange: write binary STL, read STL back, fetch a radius-10 sphere
// (9,802 points, 19,600 triangles).
QX_EXPORT void TestPassMeshDataToVTK(const char* path, int pathLength, const float* inPoints, int numPoints,
                                     const int* inTriangles, int numTriangles);
QX_EXPORT void TestGetMeshDataFromVTK(const char* path, int pathLength, float* outPoints, int* outNumPoints,
                                      int* outTriangles, int* outNumTriangles);
QX_EXPORT void TestGetDummyMeshDataFromVTK(float* outPoints, int* outNumPoints, int* outTriangles,
                                           int* outNumTriangles);

// --- Printing bed and plane cuts ---

// --- Editing ---

// --- Spline fit and nearest points ---

// --- Per-point features ---

// Curvature of the whole mesh, copied out at each listed point: outValues[i] belongs to pointIds[i].
QX_EXPORT void GetPointsMeanCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                      const int* pointIds, int numIds, float* outValues);
QX_EXPORT void GetPointsMaxCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                     const int* pointIds, int numIds, float* outValues);
QX_EXPORT void GetPointsMinCurvature(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                     const int* pointIds, int numIds, float* outValues);
QX_EXPORT void GetPointsGaussianCurvature(const float* inPoints, int numPoints, const int* inTriangles,
                                          int numTriangles, const int* pointIds, int numIds, float* outValues);

// Shape diameter at each listed point from `numRays` random rays in a cone of half-angle
// `coneAngle` (radians) around the inward normal. Reseeds rand() with the current time.
QX_EXPORT void GetPointsSDF(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                            const int* pointIds, int numIds, double coneAngle, int numRays, float* outValues);

// Three principal values (largest first) of the sample covariance of the listed mesh points.
QX_EXPORT void PCAStatistics(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                             const int* pointIds, int numIds, float* outValues);

// Three principal values (largest first) of the sample covariance of a plain point list.
QX_EXPORT void PCASelectedPoints(const float* inPoints, int numPoints, float* outValues);

// Magnitude of the principal-value ratio vector of each listed point's N-ring.
QX_EXPORT void GetPCAFeatureMagnitude(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                      const int* pointIds, int numIds, int nRing, float* outValues);

// Mean in-ring shortest edge-path length from each listed point over its N-ring.
QX_EXPORT void GetAverageGeodesicDistance(const float* inPoints, int numPoints, const int* inTriangles,
                                          int numTriangles, const int* pointIds, int numIds, int nRing,
                                          float* outValues);

}  // extern "C"
