#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qx_mesh_file_check.h"

namespace qx::meshfile {

namespace {

constexpr std::size_t kBinaryHeaderBytes = 84;  // 80 bytes of text and the triangle count
constexpr std::uint64_t kBinaryTriangleBytes = 50;

// CGAL's reader takes a file as text when, after any blank space, it starts with "solid" and a
// blank; text STL declares no counts.
bool startsAsText(std::string_view start) {
  const std::size_t first = start.find_first_not_of(" \t\n\v\f\r");
  if (first == std::string_view::npos || start.size() - first < 6) return false;
  const char after = start[first + 5];
  return start.substr(first, 5) == "solid" && (after == ' ' || after == '\n' || after == '\r');
}

}  // namespace

bool isSafeStlFile(std::string_view start, std::uint64_t fileSize) {
  // Shorter files hold no count; the reader takes them as empty or fails on them. A start of blank
  // space only says nothing either way, and the reader's binary pass stops where the bytes end.
  if (startsAsText(start) || fileSize < kBinaryHeaderBytes || start.size() < kBinaryHeaderBytes) return true;
  if (start.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos) return true;
  std::uint64_t count = 0;
  for (int k = 3; k >= 0; --k) count = (count << 8) | static_cast<unsigned char>(start[80 + k]);
  return count <= (fileSize - kBinaryHeaderBytes) / kBinaryTriangleBytes;
}

}  // namespace qx::meshfile
