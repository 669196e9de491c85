#pragma once

#include <cstddef>
#include <string>

namespace qx::runner {

// Host strings are NUL-terminated UTF-16; the system's paths and arguments are UTF-8 bytes.
// A null address reads as the empty string; unpaired surrogates become U+FFFD.
std::string utf8FromUtf16(const char16_t* text);

// Largest number of UTF-16 units that decodeOutput can produce from `byteCount` bytes.
std::size_t decodedCapacity(std::size_t byteCount);

// Decodes a child's output into `out` (at least decodedCapacity(byteCount) units) and returns the
// number of units written. UTF-8 unless a byte-order mark at the start names UTF-16 or UTF-32; the
// mark itself is dropped and every invalid sequence becomes one U+FFFD.
std::size_t decodeOutput(const unsigned char* bytes, std::size_t byteCount, char16_t* out);

}  // namespace qx::runner
