#pragma once

// Structural checks of mesh files before a dependency's reader sees them. VTK's PLY reader and
// CGAL's OFF, PLY and STL readers trust their input: declared counts size their allocations before
// anything is read, list lengths size buffers, face indices index point arrays, and some layouts
// make them read through pointers they never set. A file that passes its check is one the named
// reader handles safely, in memory and time bounded by the file's size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::meshfile {

// The whole file at `path` into `bytes`, read once so that the check and the reader see the same
// bytes; false when it cannot be opened or read to its end.
bool readFileBytes(const std::string& path, std::string& bytes);

// The first `limit` bytes of the file at `path` (fewer when it is shorter) and its size.
bool readFileStart(const std::string& path, std::size_t limit, std::string& start, std::uint64_t& fileSize);

// The PLY readers differ in what they assume beyond the common structure.
enum class PlyReader { Vtk, Cgal };

// True when `bytes` hold a complete PLY file (ASCII or binary, either byte order) whose header is
// understood, whose body holds every declared element (binary: byte for byte; ASCII: one instance a
// line with exactly its properties' words, each line short enough for VTK's line buffer), whose
// faces list at least three indices of declared points, and whose layout `reader` handles.
bool isSafePlyFile(std::string_view bytes, PlyReader reader);

// True when `bytes` hold an OFF file in the forms CGAL's reader handles soundly ("OFF", "COFF",
// "NOFF", "CNOFF", as text or BINARY): every declared point and face present, list lengths within
// their lines, indices of declared points, colours in the shapes the reader indexes.
bool isSafeOffFile(std::string_view bytes);

// True unless the file of `fileSize` bytes that begins with `start` (its first bytes, at least
// kStlStartBytes where it has them) is a binary STL (not starting with the word "solid") whose
// declared triangle count needs more than the file's 50 bytes a triangle.
constexpr std::size_t kStlStartBytes = 4096;
bool isSafeStlFile(std::string_view start, std::uint64_t fileSize);

// The parsed header of a PLY file, for callers that adapt a file to a reader.
struct PlyScalarType {
  int size = 0;
  bool integer = false;
  bool isSigned = false;
};

struct PlyProperty {
  bool isList = false;
  PlyScalarType count;  // lists only
  PlyScalarType item;
  bool holdsVertexIndices = false;
  std::string name;
  std::size_t nameOffset = 0;  // where the name stands in the file's bytes
};

struct PlyElement {
  std::string name;
  std::int64_t count = 0;
  std::vector<PlyProperty> properties;
};

enum class PlyFormat { Ascii, BinaryLittleEndian, BinaryBigEndian };

struct PlyHeader {
  PlyFormat format = PlyFormat::Ascii;
  std::vector<PlyElement> elements;
  std::size_t bodyStart = 0;
};

// The header of `bytes` when it is one the checks understand; no body is looked at.
std::optional<PlyHeader> parsePlyHeader(std::string_view bytes);

}  // namespace qx::meshfile
