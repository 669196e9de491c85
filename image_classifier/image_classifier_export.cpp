/*
 * Forms the C boundary of the classifier: process collects the scores in a local vector and copies
 * them to the caller only once classifyBatch has returned.
 */
#include "image_classifier_export.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "classify_batch.h"
#include "ort_api.h"
#include "qx_boundary_guard.h"

namespace {

// The export has no error channel: the failure goes to standard error, the outputs stay as they were.
void reportFailure(const char* message, int runtimeCode) noexcept {
  std::fprintf(stderr, "image_classifier: process failed: %s (error code %d)\n", message, runtimeCode);
}

void reportFailure(const char* message) noexcept {
  std::fprintf(stderr, "image_classifier: process failed: %s\n", message);
}

}  // namespace

extern "C" void process(const char* model_path, int32_t image_count, const float* image_data, float* score_data,
                        int32_t verbose) {
  qx::guardedCall([&] {
    std::vector<float> scores;
    try {
      scores = qx::image_classifier::classifyBatch(model_path, image_count, image_data, verbose);
    } catch (const Ort::Exception& failure) {
      // Ort::Exception derives from std::exception, so it must be caught first or its error code
      // would be lost.
      reportFailure(failure.what(), failure.GetOrtErrorCode());
      return;
    } catch (const std::exception& failure) {
      reportFailure(failure.what());
      return;
    }
    // The caller's buffer needs room for five floats per image; with no images the vector is empty
    // and nothing is written.
    std::copy(scores.begin(), scores.end(), score_data);
  });
}

extern "C" int32_t funcAdd(int32_t a, int32_t b) {
  // Unsigned arithmetic avoids undefined signed overflow: 2147483647 + 1 gives 2147483648, which
  // doubles to 0.
  const uint32_t sum = static_cast<uint32_t>(a) + static_cast<uint32_t>(b);
  return static_cast<int32_t>(2u * sum);
}
