#pragma once

#include <cstdint>
#include <vector>

namespace qx::image_classifier {

constexpr int32_t kChannels = 4;
constexpr int32_t kImageSide = 256;
constexpr int32_t kFloatsPerImage = kChannels * kImageSide * kImageSide;  // 262,144: 1 MiB
constexpr int32_t kScoresPerImage = 5;

// Loads the model, runs it once over the whole batch and returns its five scores per image.
// Every runtime object is created and released inside the call. Failures throw: Ort::Exception
// for what the runtime reports (and for a "scores" output that is too short or not float),
// std::length_error when the batch's 32-bit element count comes out negative.
std::vector<float> classifyBatch(const char* modelPath, int32_t imageCount, const float* imageData,
                                 int32_t verbose);

}  // namespace qx::image_classifier
