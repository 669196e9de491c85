#include "classify_batch.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "image_batch_copy.h"
#include "ort_api.h"

namespace qx::image_classifier {
namespace {

using ort::Owned;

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
void requireFloatScores(const OrtApi& api, const OrtValue* output, size_t needed) {
  Owned<OrtTensorTypeAndShapeInfo> info =
      ort::make<OrtTensorTypeAndShapeInfo>(api.GetTensorTypeAndShape, output);
  ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
  ort::check(api.GetTensorElementType(info.get(), &type));
  if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
    throw Ort::Exception("output \"scores\" is not a float tensor", ORT_INVALID_GRAPH);
  size_t count = 0;
  ort::check(api.GetTensorShapeElementCount(info.get(), &count));
  if (count < needed)
    throw Ort::Exception(formatMessage("output \"scores\" holds %zu floats, the batch needs %zu", count, needed),
                         ORT_INVALID_GRAPH);
}

}  // namespace

std::vector<float> classifyBatch(const char* modelPath, int32_t imageCount, const float* imageData,
                                 int32_t verbose) {
  const OrtApi& api = ort::api();
  // Declared in creation order, so a failure anywhere releases what exists newest first.
  Owned<OrtEnv> env = ort::make<OrtEnv>(api.CreateEnv, ORT_LOGGING_LEVEL_WARNING, kLogIdentifier);
  ort::check(api.SetLanguageProjection(env.get(), ORT_PROJECTION_CPLUSPLUS));
  Owned<OrtSessionOptions> options = ort::make<OrtSessionOptions>(api.CreateSessionOptions);
  ort::check(api.SetSessionGraphOptimizationLevel(options.get(), ORT_ENABLE_EXTENDED));

  if (verbose > 0) {
    std::printf("path = %s\n", modelPath);
    std::fflush(stdout);
  }
  Owned<OrtSession> session =
      ort::make<OrtSession>(api.CreateSession, env.get(), modelPath, options.get());

  const std::array<int64_t, 4> shape{imageCount, kChannels, kImageSide, kImageSide};
  // Checked before anything is copied: a batch of 8,192 images or more never reaches the copy.
  const int32_t elementCount = batchElementCount(imageCount);
  if (elementCount < 0)
    throw std::length_error(
        formatMessage("a batch of %d images does not fit the 32-bit element count", static_cast<int>(imageCount)));
  ImageBatchCopy batch(imageData, static_cast<size_t>(elementCount));

  Owned<OrtMemoryInfo> memoryInfo =
      ort::make<OrtMemoryInfo>(api.CreateCpuMemoryInfo, OrtArenaAllocator, OrtMemTypeDefault);
  if (!memoryInfo) failAllocation();

  Owned<OrtValue> input = ort::make<OrtValue>(api.CreateTensorWithDataAsOrtValue, memoryInfo.get(),
                                              static_cast<void*>(batch.data()), batch.bytes(), shape.data(),
                                              shape.size(), ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT);
  if (!input) failAllocation();

  const char* inputNames[] = {kInputName};
  const char* outputNames[] = {kOutputName};
  const OrtValue* inputs[] = {input.get()};
  OrtValue* outputRaw = nullptr;
  OrtStatus* runStatus = api.Run(session.get(), nullptr, inputNames, inputs, 1, outputNames, 1, &outputRaw);
  Owned<OrtValue> output(outputRaw);
  ort::check(runStatus);  // owned first, released even on an error

  float* outputData = nullptr;
  ort::check(api.GetTensorMutableData(output.get(), reinterpret_cast<void**>(&outputData)));
  std::vector<float> scores;
  if (imageCount > 0) {
    const int32_t scoreCount = imageCount * kScoresPerImage;
    requireFloatScores(api, output.get(), static_cast<size_t>(scoreCount));
    scores.assign(outputData, outputData + scoreCount);
  }
  return scores;
}

}  // namespace qx::image_classifier
