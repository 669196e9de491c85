#pragma once

// Structural check of a PLY file before VTK's reader sees it. The reader trusts the file: declared
// counts drive its allocations, face indices index its point arrays, and short lines, unknown types
// or a truncated body make it read past its buffers. A file that passes this check is one the
// reader handles safely.

#include <string>

// True when `bytes` hold a complete PLY file (ASCII or binary, either byte order) whose header is
// understood and laid out as the reader expects (vertices with x, y, z first, then faces), whose
// body holds every declared element, whose ASCII lines fit the reader's line buffer, and whose
// faces each list at least three indices of declared vertices.
bool IsSafePlyFile(const std::string& bytes);
