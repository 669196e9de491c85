#pragma once

#include <cstddef>
#include <string>

namespace qx::runner {

// Host strings are NUL-terminated UTF-16; the system's paths and arguments are UTF-8 bytes.
// A null address reads as the empty string; unpaired surrogates become U+FFFD.
std::string utf8FromUtf16(const char16_t* text);

// Decodes a child's output as it arrives: UTF-8, unless a byte-order mark at the very start names
// UTF-8, UTF-16 or UTF-32 in either byte order; the mark itself is dropped. Every invalid sequence
// becomes one U+FFFD.
class OutputDecoder {
 public:
  // Most UTF-16 units that decode() writes for `byteCount` bytes.
  static std::size_t capacityFor(std::size_t byteCount) { return byteCount + 1; }

  // Decodes the whole sequences at the start of `bytes` into `out` and returns how many bytes
  // it used; the caller offers the rest again together with the bytes that follow. With `atEnd`
  // it uses everything, since nothing more will follow. `units` receives the units written.
  std::size_t decode(const unsigned char* bytes, std::size_t byteCount, bool atEnd, char16_t* out,
                     std::size_t& units);

 private:
  enum class Encoding { Undecided, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };
  Encoding encoding_ = Encoding::Undecided;
};

}  // namespace qx::runner
