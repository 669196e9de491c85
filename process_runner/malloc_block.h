#pragma once

#include <cstdlib>
#include <memory>

namespace qx::runner {

struct FreeWithFree {
  void operator()(void* block) const { std::free(block); }
};

// A block from malloc, released with free: the allocator the host frees results with.
template <typename T>
using MallocBlock = std::unique_ptr<T, FreeWithFree>;

}  // namespace qx::runner
