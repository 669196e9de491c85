/*
 * Copies the caller's floats into a block from malloc, or from aligned_alloc once it reaches 2
 * MiB; both kinds can be released with free, which the owner's deleter calls.
 */
#include "image_batch_copy.h"

#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qx::image_classifier {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

float* allocateFloats(size_t count) {
  if (count == 0) return nullptr;
  const size_t bytes = count * sizeof(float);
  if (bytes < kHugePage) {
    void* block = std::malloc(bytes);
    if (!block) throw std::bad_alloc();
    return static_cast<float*>(block);
  }
  // Rounds up to a multiple of the alignment: 3 MiB becomes 4 MiB, exactly 2 MiB stays.
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (!block) throw std::bad_alloc();
#if defined(__linux__)
  // Only advice: without huge pages the copy is slower, not wrong.
  madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return static_cast<float*>(block);
}

}  // namespace

ImageBatchCopy::ImageBatchCopy(const float* source, size_t count) : data_(allocateFloats(count)), size_(count) {
  // An empty batch has a null block, so memcpy is skipped.
  if (count > 0) std::memcpy(data_.get(), source, count * sizeof(float));
}

}  // namespace qx::image_classifier
