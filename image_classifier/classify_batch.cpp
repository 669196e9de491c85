#include "classify_batch.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "image_batch_copy.h"
#include "ort_api.h"
#include "ort_environment.h"

namespace qx::image_classifier {
namespace {

constexpr const char* kLogIdentifier = "image_classifier";
constexpr const char* kInputName = "images";
constexpr const char* kOutputName = "scores";

// The batch's element count is a signed 32-bit product, wrapping like the host's own arithmetic.
int32_t batchElementCount(int32_t imageCount) {
  const uint32_t wrapped = static_cast<uint32_t>(imageCount) * static_cast<uint32_t>(kFloatsPerImage);
  return static_cast<int32_t>(wrapped);
}

// snprintf rather than std::to_string, whose digit table would become a visible symbol of the library.
template <typename... Values>
std::string formatMessage(const char* pattern, Values... values) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

[[noreturn]] void failAllocation() { throw Ort::Exception("Allocation failure", ORT_FAIL); }

// The copy out must not read past the output, whatever the model produced.
void requireFloatScores(const Ort::Value& output, size_t needed) {
  const Ort::TensorTypeAndShapeInfo info = output.GetTensorTypeAndShapeInfo();
  if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
    throw Ort::Exception("output \"scores\" is not a float tensor", ORT_INVALID_GRAPH);
  const size_t count = info.GetElementCount();
  if (count < needed)
    throw Ort::Exception(formatMessage("output \"scores\" holds %zu floats, the batch needs %zu", count, needed),
                         ORT_INVALID_GRAPH);
}

}  // namespace

std::vector<float> classifyBatch(const char* modelPath, int32_t imageCount, const float* imageData,
                                 int32_t verbose) {
  ort::requireApi();
  // Declared in creation order, so a failure anywhere releases what exists newest first.
  const ort::CallEnvironment environment(ORT_LOGGING_LEVEL_WARNING, kLogIdentifier);
  Ort::SessionOptions options;
  options.SetGraphOptimizationLevel(ORT_ENABLE_EXTENDED);

  if (verbose > 0) {
    std::printf("path = %s\n", modelPath);
    std::fflush(stdout);
  }
  Ort::Session session(environment.env(), modelPath, options);

  const std::array<int64_t, 4> shape{imageCount, kChannels, kImageSide, kImageSide};
  // Checked before anything is copied: a batch of 8,192 images or more never reaches the copy.
  const int32_t elementCount = batchElementCount(imageCount);
  if (elementCount < 0)
    throw std::length_error(
        formatMessage("a batch of %d images does not fit the 32-bit element count", static_cast<int>(imageCount)));
  ImageBatchCopy batch(imageData, static_cast<size_t>(elementCount));

  const OrtApi& api = Ort::GetApi();
  const auto memoryInfo =
      ort::adopt<Ort::MemoryInfo>(api.CreateCpuMemoryInfo, OrtArenaAllocator, OrtMemTypeDefault);
  if (!memoryInfo) failAllocation();

  const auto input =
      ort::adopt<Ort::Value>(api.CreateTensorWithDataAsOrtValue, memoryInfo, static_cast<void*>(batch.data()),
                             batch.bytes(), shape.data(), shape.size(), ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT);
  if (!input) failAllocation();

  const char* inputNames[] = {kInputName};
  const char* outputNames[] = {kOutputName};
  // Owns whatever the run hands back, released even when the run reports an error.
  Ort::Value output{nullptr};
  session.Run(Ort::RunOptions{nullptr}, inputNames, &input, 1, outputNames, &output, 1);

  const float* outputData = output.GetTensorMutableData<float>();
  std::vector<float> scores;
  if (imageCount > 0) {
    const int32_t scoreCount = imageCount * kScoresPerImage;
    requireFloatScores(output, static_cast<size_t>(scoreCount));
    scores.assign(outputData, outputData + scoreCount);
  }
  return scores;
}

}  // namespace qx::image_classifier
