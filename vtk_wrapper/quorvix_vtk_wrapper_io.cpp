#include "quorvix_vtk_wrapper_io.h"

#include <vtkCellArray.h>
#include <vtkPLYReader.h>
#include <vtkPLYWriter.h>
#include <vtkPointData.h>
#include <vtkSTLReader.h>
#include <vtkSTLWriter.h>
#include <vtkUnsignedCharArray.h>

#include <mutex>
#include <string_view>
#include <utility>

#include "qx_mesh_file_check.h"
#include "quorvix_vtk_common.h"

namespace {

// Every polygon a reader hands on must name at least three existing points; the normals pass
// and the copy-out index the point arrays with these ids.
bool PolygonsAreWellFormed(vtkPolyData* polyData) {
  vtkCellArray* polys = polyData->GetPolys();
  if (!polys) return true;
  const vtkIdType pointCount = polyData->GetNumberOfPoints();
  vtkIdType size = 0;
  const vtkIdType* ids = nullptr;
  for (polys->InitTraversal(); polys->GetNextCell(size, ids);) {
    if (size < 3) return false;
    for (vtkIdType k = 0; k < size; ++k)
      if (ids[k] < 0 || ids[k] >= pointCount) return false;
  }
  return true;
}

// The readers' normals pass (consistent orientation, no splitting).
vtkSmartPointer<vtkPolyData> WithNormals(vtkPolyData* polyData) {
  if (!PolygonsAreWellFormed(polyData)) return vtkSmartPointer<vtkPolyData>::New();
  return WithConsistentNormals(polyData, true);
}

// VTK's PLY reader and writer share process-wide state (vtkPLY), which two threads at once corrupt:
// every PLY reader and writer of the library lives and works under this one lock.
std::mutex& PlyLock() {
  static std::mutex lock;
  return lock;
}

// VTK 9.1's text reader reads through a pointer it never set when the points carry texture
// coordinates (both of "u" and "v", or of "texture_u" and "texture_v") and the faces a "texcoord"
// list. The library reports no texture coordinates, so the first name of each such pair is changed
// in place (same length, a name no other property has and the reader does not know) before the
// reader parses the header; points, triangles and colours stay the same.
void HidePointTextureCoordinates(std::string& bytes) {
  using namespace qx::meshfile;
  const auto header = parsePlyHeader(bytes);
  if (!header || header->format != PlyFormat::Ascii) return;
  const PlyElement* points = nullptr;
  bool facesHaveTexture = false;
  for (const PlyElement& element : header->elements) {
    if (element.name == "vertex") points = &element;
    if (element.name != "face") continue;
    for (const PlyProperty& property : element.properties) facesHaveTexture = facesHaveTexture || property.name == "texcoord";
  }
  if (!points || !facesHaveTexture) return;

  auto named = [points](std::string_view name) -> const PlyProperty* {
    for (const PlyProperty& property : points->properties)
      if (property.name == name) return &property;
    return nullptr;
  };
  for (const auto& [first, second] : {std::pair{"u", "v"}, std::pair{"texture_u", "texture_v"}}) {
    const PlyProperty* hidden = named(first);
    if (!hidden || !named(second)) continue;
    std::string renamed = hidden->name;
    for (const char mark : std::string_view("_~!$%&*+-=?@^")) {
      renamed[0] = mark;
      if (!named(renamed)) break;
    }
    bytes[hidden->nameOffset] = renamed[0];
  }
}

}  // namespace

std::string PathFromBytes(const char* path, int pathLength) {
  if (!path || pathLength <= 0) return std::string();
  std::string copy(path, static_cast<std::size_t>(pathLength));
  const std::size_t nul = copy.find('\0');
  if (nul != std::string::npos) copy.resize(nul);
  return copy;
}

vtkSmartPointer<vtkPolyData> ReadPolydata(const std::string& path) {
  auto reader = vtkSmartPointer<vtkSTLReader>::New();
  reader->SetFileName(path.c_str());
  reader->Update();
  return WithNormals(reader->GetOutput());
}

void WritePolydata(const std::string& path, const vtkSmartPointer<vtkPolyData>& polyData) {
  auto writer = vtkSmartPointer<vtkSTLWriter>::New();
  writer->SetInputData(polyData);
  writer->SetFileName(path.c_str());
  writer->SetFileTypeToBinary();
  writer->Write();
}

vtkSmartPointer<vtkPolyData> ReadPlyPolydata(const std::string& path, std::vector<int>& colours) {
  // The file is read once and checked before the reader parses those same bytes: the reader
  // itself does not survive hostile counts, indices or truncation.
  std::string bytes;
  if (!qx::meshfile::readFileBytes(path, bytes) || !qx::meshfile::isSafePlyFile(bytes, qx::meshfile::PlyReader::Vtk))
    return vtkSmartPointer<vtkPolyData>::New();
  HidePointTextureCoordinates(bytes);

  vtkSmartPointer<vtkPolyData> read;
  {
    const std::lock_guard<std::mutex> lock(PlyLock());
    auto reader = vtkSmartPointer<vtkPLYReader>::New();
    // Keep the file's points as they are: by default the reader splits every point whose faces give
    // it different texture coordinates, which tears a texture-mapped mesh into loose triangles.
    reader->SetDuplicatePointsForFaceTexture(false);
    reader->ReadFromInputStringOn();
    reader->SetInputString(bytes);
    bytes.clear();
    bytes.shrink_to_fit();
    reader->Update();
    read = reader->GetOutput();
  }
  auto result = WithNormals(read);

  // With an "alpha" property the reader names its colours "RGBA"; those are not reported.
  auto* rgb = vtkUnsignedCharArray::SafeDownCast(read->GetPointData()->GetArray("RGB"));
  const vtkIdType pointCount = result->GetNumberOfPoints();
  if (rgb && rgb->GetNumberOfComponents() == 3 && rgb->GetNumberOfTuples() == pointCount && pointCount > 0) {
    const unsigned char* values = rgb->GetPointer(0);
    colours.insert(colours.end(), values, values + 3 * pointCount);
  }
  return result;
}

void WritePlyPolydata(const std::string& path, const vtkSmartPointer<vtkPolyData>& polyData, const int* colours) {
  const vtkIdType pointCount = polyData->GetNumberOfPoints();
  bool allColoured = colours != nullptr;
  for (vtkIdType i = 0; allColoured && i < 3 * pointCount; ++i) allColoured = colours[i] >= 0;

  if (allColoured) {
    auto rgb = vtkSmartPointer<vtkUnsignedCharArray>::New();
    rgb->SetNumberOfComponents(3);
    rgb->SetName("RGB");
    rgb->SetNumberOfTuples(pointCount);
    unsigned char* values = rgb->GetPointer(0);
    // Low byte of each value: 256 is written as 0, 300 as 44.
    for (vtkIdType i = 0; i < 3 * pointCount; ++i) values[i] = static_cast<unsigned char>(colours[i] & 0xff);
    polyData->GetPointData()->SetScalars(rgb);
  }

  const std::lock_guard<std::mutex> lock(PlyLock());
  auto writer = vtkSmartPointer<vtkPLYWriter>::New();
  writer->SetInputData(polyData);
  writer->SetArrayName("RGB");
  writer->SetFileName(path.c_str());
  writer->SetFileTypeToBinary();
  writer->Write();
}
