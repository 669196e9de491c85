/*
 * Moves meshes between the host's flat arrays and VTK polydata, for files and for self-tests.
 * Input arrays become a polydata that is written to a path, while a polydata read from a path or
 * generated here is flattened into the caller's buffers. No buffer capacity is passed in and no
 * status comes back, so the caller must allocate enough room beforehand.
 */
#include "quorvix_vtk_wrapper.h"

#include <vtkObject.h>
#include <vtkSphereSource.h>

#include <vector>

#include "qx_boundary_guard.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_io.h"

extern "C" {

QX_EXPORT void GetPlyMeshDataFromVTK(const char* path, int pathLength, float* outPoints, int* outNumPoints,
                                     int* outTriangles, int* outNumTriangles, int* outColors) {
  // Process-wide and never undone: from here on VTK's errors are silent too.
  vtkObject::SetGlobalWarningDisplay(0);
  qx::guardedCall([&] {
    std::vector<int> colours;
    const auto polyData = ReadPlyPolydata(PathFromBytes(path, pathLength), colours);
    MeshFromPolydata(polyData, outPoints, outNumPoints, outTriangles, outNumTriangles);
    const std::size_t slots = 3 * static_cast<std::size_t>(polyData->GetNumberOfPoints());
    // Without colours, 4 points give 12 slots of -1, which WritePlyMeshData takes as having no
    // colours if the array is handed back. A non-empty list must hold three values per point.
    for (std::size_t i = 0; i < slots; ++i) outColors[i] = colours.empty() ? -1 : colours[i];
  });
}

QX_EXPORT void WritePlyMeshData(const char* path, int pathLength, const float* inPoints, int numPoints,
                                const int* inTriangles, int numTriangles, const int* inColors) {
  qx::guardedCall([&] {
    const auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    WritePlyPolydata(PathFromBytes(path, pathLength), polyData, inColors);
  });
}

QX_EXPORT void TestPassMeshDataToVTK(const char* path, int pathLength, const float* inPoints, int numPoints,
                                     const int* inTriangles, int numTriangles) {
  qx::guardedCall([&] {
    const auto polyData = PolydataFromMesh(inPoints, numPoints, inTriangles, numTriangles);
    WritePolydata(PathFromBytes(path, pathLength), polyData);
  });
}

QX_EXPORT void TestGetMeshDataFromVTK(const char* path, int pathLength, float* outPoints, int* outNumPoints,
                                      int* outTriangles, int* outNumTriangles) {
  qx::guardedCall([&] {
    const auto polyData = ReadPolydata(PathFromBytes(path, pathLength));
    MeshFromPolydata(polyData, outPoints, outNumPoints, outTriangles, outNumTriangles);
  });
}

QX_EXPORT void TestGetDummyMeshDataFromVTK(float* outPoints, int* outNumPoints, int* outTriangles,
                                           int* outNumTriangles) {
  qx::guardedCall([&] {
    auto sphere = vtkSmartPointer<vtkSphereSource>::New();
    sphere->SetCenter(0, 0, 0);
    sphere->SetRadius(10.0);
    // Phi counts both poles: 98 rings of 100 points plus 2 make 9,802, and 97 bands of 200
    // triangles plus two caps of 100 make 19,600.
    sphere->SetPhiResolution(100);
    sphere->SetThetaResolution(100);
    // GetOutput does not run the source, so without this the mesh would be empty.
    sphere->Update();
    MeshFromPolydata(sphere->GetOutput(), outPoints, outNumPoints, outTriangles, outNumTriangles);
  });
}

}  // extern "C"
