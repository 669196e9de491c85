#pragma once

// The image classifier's test models as make_models.py writes them, the scores they must give
// (computed here, without the runtime) and checks on the caller's score buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qx::test::classifier {

using ProcessFunction = void(const char*, int32_t, const float*, float*, int32_t);

constexpr int kChannels = 4;
constexpr int kPixelsPerChannel = 256 * 256;
constexpr int kFloatsPerImage = kChannels * kPixelsPerChannel;
constexpr int kScores = 5;
constexpr float kUntouched = -12345.0f;
constexpr const char* kFailurePrefix = "image_classifier: process failed: ";

// The score model's matrix and bias, as make_models.py writes them.
constexpr double kWeights[kChannels][kScores] = {{1.0, -2.0, 0.5, 3.0, 0.0},
                                                 {0.0, 1.0, -1.0, 2.0, 0.25},
                                                 {2.0, 0.0, 1.0, -0.5, 1.0},
                                                 {-1.0, 0.5, 0.0, 1.0, -3.0}};
constexpr double kBias[kScores] = {0.1, -0.2, 0.3, -0.4, 0.5};

inline std::string modelPath(const std::string& name) {
  return std::string(QX_IMAGE_CLASSIFIER_MODELS) + "/" + name + ".onnx";
}

// Each channel of each image gets its own offset, so a mixed-up channel or image order shows.
inline std::vector<float> makeImages(int count, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> images(static_cast<size_t>(count) * kFloatsPerImage);
  for (size_t i = 0; i < images.size(); ++i) {
    const size_t channel = i / kPixelsPerChannel;  // counted over the whole batch
    images[i] = noise(generator) + 0.37f * static_cast<float>(channel % 7);
  }
  return images;
}

inline std::vector<double> expectedScores(const std::vector<float>& images) {
  const size_t count = images.size() / kFloatsPerImage;
  std::vector<double> scores(count * kScores);
  for (size_t n = 0; n < count; ++n) {
    double means[kChannels] = {};
    for (int c = 0; c < kChannels; ++c) {
      const float* channel = images.data() + n * kFloatsPerImage + static_cast<size_t>(c) * kPixelsPerChannel;
      for (int p = 0; p < kPixelsPerChannel; ++p) means[c] += channel[p];
      means[c] /= kPixelsPerChannel;
    }
    for (int k = 0; k < kScores; ++k) {
      double score = kBias[k];
      for (int c = 0; c < kChannels; ++c) score += means[c] * kWeights[c][k];
      scores[n * kScores + k] = score;
    }
  }
  return scores;
}

// The output buffer with room behind the scores, to show that nothing is written past them.
inline std::vector<float> untouchedBuffer(int imageCount) {
  return std::vector<float>(static_cast<size_t>(std::max(imageCount, 0)) * kScores + kScores, kUntouched);
}

inline void expectUntouched(const std::vector<float>& buffer, size_t from = 0) {
  for (size_t i = from; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kUntouched) << "at " << i;
}

inline void expectScores(const std::vector<float>& buffer, const std::vector<double>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(buffer[i], expected[i], 1e-4) << "score " << i;
  expectUntouched(buffer, expected.size());
}

inline std::vector<std::string> failureLines(const std::string& errorStream) {
  std::vector<std::string> lines;
  std::istringstream in(errorStream);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(kFailurePrefix, 0) == 0) lines.push_back(line);
  return lines;
}

}  // namespace qx::test::classifier
