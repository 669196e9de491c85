#pragma once

// Mesh files of the library: binary STL for the self-tests, PLY with optional per-point colours.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <string>
#include <vector>

// The host's path: exactly `pathLength` bytes (no NUL needed), ending early at an inner NUL. A
// negative length is taken as 0.
std::string PathFromBytes(const char* path, int pathLength);

// STL file -> poly-data with normals (coincident corners merged). Empty when the file cannot be read.
vtkSmartPointer<vtkPolyData> ReadPolydata(const std::string& path);

// Binary STL.
void WritePolydata(const std::string& path, const vtkSmartPointer<vtkPolyData>& polyData);

// PLY file -> poly-data with normals; appends the file's "RGB" point colours (3 values a point) to
// `colours` and leaves it unchanged when there are none. Empty when the file is missing or malformed.
vtkSmartPointer<vtkPolyData> ReadPlyPolydata(const std::string& path, std::vector<int>& colours);

// Binary little-endian PLY. `colours` (3 a point, may be null) are written, low byte of each, only
// when every value is 0 or more; the poly-data keeps the attached colour array.
void WritePlyPolydata(const std::string& path, const vtkSmartPointer<vtkPolyData>& polyData, const int* colours);
