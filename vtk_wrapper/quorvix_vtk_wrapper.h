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

// Plane arguments are three floats each; the normal points into the part that is kept (strictly),
// and need not have unit length. Results can hold more points and triangles than the input.

// Cuts a closed mesh with the plane and caps the cut in it.
QX_EXPORT void ClipClosedSurface(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                 const float* planeOrigin, const float* planeNormal, float* outPoints,
                                 int* outNumPoints, int* outTriangles, int* outNumTriangles);

// Cuts like ClipClosedSurface, then turns the part so that the cut face lies on z = 0 with the part
// above it, and centres its bounding box on x = y = 0. Leaves `planeNormal` normalised.
QX_EXPORT void AlignToPrintingBed(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                  const float* planeOrigin, float* planeNormal, float* outPoints, int* outNumPoints,
                                  int* outTriangles, int* outNumTriangles);

// True when the corner of the mesh's oriented bounding box and its neighbours along the smallest
// and the largest spread all lie strictly on the normal's side. False for a mesh without triangles.
QX_EXPORT bool IsValidPlaneCutByNecessity(const float* inPoints, int numPoints, const int* inTriangles,
                                          int numTriangles, const float* planeOrigin, const float* planeNormal);
// True when more than 90 % of the detected bottom points (the end against the normal) are points,
// with identical coordinates, of the part on the other side of the plane.
QX_EXPORT bool IsValidPlaneCutByCompleteness(const float* inPoints, int numPoints, const int* inTriangles,
                                             int numTriangles, const float* planeOrigin, const float* planeNormal);
// Proposes a plane through the principal-axes extreme corner at the end against (0, +-1, 0),
// moved `offset` along the minor axis, with the minor axis (sign as found) as its normal:
// minus the offset and the axis itself for +Y, plus the offset and the reversed axis for -Y.
// The second mesh is not used.
QX_EXPORT void AutoCorrectPlanecut(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                                   const float* inPoints2, int numPoints2, const int* inTriangles2, int numTriangles2,
                                   bool positiveY, double offset, float* outPlaneOrigin, float* outPlaneNormal);

// --- Editing ---

// Union (1), intersection (2) or difference A minus B (3) of two closed meshes. Any other code
// returns false and writes nothing.
QX_EXPORT bool BooleanOperation(const float* inPointsA, int numPointsA, const int* inTrianglesA, int numTrianglesA,
                                const float* inPointsB, int numPointsB, const int* inTrianglesB, int numTrianglesB,
                                int operation, float* outPoints, int* outNumPoints, int* outTriangles,
                                int* outNumTriangles);
// Closes every hole whose boundary fits in a sphere of radius 800; new triangles come after the
// input's, wound like their neighbours.
QX_EXPORT void FillHoles(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                         float* outPoints, int* outNumPoints, int* outTriangles, int* outNumTriangles);

// Applies scalings (code 1: sx sy sz), rotations (2: centre, axis, angle in degrees) and
// translations (3: tx ty tz) in list order, each taking its values from `opParams` in turn; other
// codes are skipped and take none. Always true.
QX_EXPORT bool ConcatenateTransformations(const float* inPoints, int numPoints, const int* inTriangles,
                                          int numTriangles, const int* opCodes, int numOps, const float* opParams,
                                          float* outPoints, int* outNumPoints, int* outTriangles,
                                          int* outNumTriangles);

// --- Spline fit and nearest points ---

// Resamples the polyline along a cardinal spline at `segmentLength` steps of its length. False, with
// nothing written, when rangeMin > rangeMax; false with 0 points for a single input point.
QX_EXPORT bool CardinalSplineFit(const float* inPoints, int numPoints, float* outPoints, int* outNumPoints,
                                 double rangeMin, double rangeMax, double segmentLength);
// Index of the input point nearest to `queryPoint`; -1 when there are no points.
QX_EXPORT void GetNearestPointID(const float* inPoints, int numPoints, const float* queryPoint, int* outId);
// Coordinates of that point; `outPosition` is left as it was when there are no points.
QX_EXPORT void GetNearestPointPos(const float* inPoints, int numPoints, const float* queryPoint, float* outPosition);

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

// PCAStatistics, 1 of 3: the host's export (plain C name); the other two are C++ forms inside.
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
