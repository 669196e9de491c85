#pragma once

#include <cstdint>

#include "qx_export.h"

extern "C" {

// Scores image_count images of 4 x 256 x 256 floats (channel, row, column) with the ONNX model at
// model_path and writes five scores per image into score_data. On failure one line goes to
// standard error and score_data is left untouched. verbose > 0 prints the model path first.
QX_EXPORT void process(const char* model_path, int32_t image_count, const float* image_data, float* score_data,
                       int32_t verbose);

// 2 * (a + b), wrapping modulo 2^32.
QX_EXPORT int32_t funcAdd(int32_t a, int32_t b);
}
