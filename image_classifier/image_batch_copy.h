#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace qx::image_classifier {

// The call's private copy of the caller's images. Batches run to gigabytes, so on Linux the
// buffer asks for transparent huge pages: faulting in 4 KiB pages costs several times the copy.
class ImageBatchCopy {
 public:
  ImageBatchCopy(const float* source, size_t count);

  float* data() { return data_.get(); }
  size_t size() const { return size_; }
  size_t bytes() const { return size_ * sizeof(float); }

 private:
  struct Free {
    void operator()(float* block) const noexcept { std::free(block); }
  };
  std::unique_ptr<float[], Free> data_;
  size_t size_;
};

}  // namespace qx::image_classifier
