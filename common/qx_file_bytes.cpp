/*
 * Both functions open the file at its end, so that the first position they ask for is its size,
 * then rewind and read.
 */
#include <algorithm>
#include <fstream>
#include <iterator>

#include "qx_mesh_file_check.h"

namespace qx::meshfile {

bool readFileBytes(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return false;
  // One read of the whole size where the file has one; streams without a size byte by byte.
  const std::streamoff size = file.tellg();
  if (size >= 0 && file.seekg(0)) {
    bytes.resize(static_cast<std::size_t>(size));
    file.read(bytes.data(), size);
    if (file.gcount() != size) return false;
    // Bytes past the measured size mean the file grew meanwhile, so the read fails; an empty file
    // passes with `bytes` empty.
    return file.peek() == std::ifstream::traits_type::eof();
  }
  file.clear();
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

bool readFileStart(const std::string& path, std::size_t limit, std::string& start, std::uint64_t& fileSize) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return false;
  const std::streamoff size = file.tellg();
  // No byte-by-byte fallback here, as the caller needs the size.
  if (size < 0 || !file.seekg(0)) return false;
  fileSize = static_cast<std::uint64_t>(size);
  // With a limit of 4096, a 100-byte file gives 100 bytes and a 5000-byte one 4096.
  start.resize(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, limit)));
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  return file.gcount() == static_cast<std::streamsize>(start.size());
}

}  // namespace qx::meshfile
