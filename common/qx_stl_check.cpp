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
bool startsAsText(std::string_view bytes) {
  const std::size_t start = bytes.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string_view::npos || bytes.size() - start < 6) return false;
  const char after = bytes[start + 5];
  return bytes.substr(start, 5) == "solid" && (after == ' ' || after == '\n' || after == '\r');
}

}  // namespace

bool isSafeStlFile(std::string_view bytes) {
  // Shorter files hold no count; the reader takes them as empty or fails on them.
  if (startsAsText(bytes) || bytes.size() < kBinaryHeaderBytes) return true;
  std::uint64_t count = 0;
  for (int k = 3; k >= 0; --k) count = (count << 8) | static_cast<unsigned char>(bytes[80 + k]);
  return count <= (bytes.size() - kBinaryHeaderBytes) / kBinaryTriangleBytes;
}

}  // namespace qx::meshfile
