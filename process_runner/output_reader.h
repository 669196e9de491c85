#pragma once

#include <cstddef>

#include "malloc_block.h"

namespace qx::runner {

struct OutputText {
  MallocBlock<char16_t> text;  // the decoded units followed by one zero unit
  int error = 0;               // errno value of a failed read, 0 when the output was read to its end
};

// Reads `fd` until every holder of the pipe's write end has closed it, decoding as the bytes
// arrive, so the text block is the only large allocation. Throws std::bad_alloc when memory runs
// out.
OutputText readOutputText(int fd);

}  // namespace qx::runner
