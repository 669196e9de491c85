#include "ort_api.h"

namespace qx::ort {
namespace {

const OrtApi* fetchedApi = nullptr;

// Runs when the library is loaded; a second run of the start-up keeps the first table.
__attribute__((constructor)) void fetchApi() {
  if (fetchedApi) return;
  fetchedApi = OrtGetApiBase()->GetApi(kApiVersion);
  if (fetchedApi) Ort::InitApi(fetchedApi);
}

}  // namespace

void requireApi() {
  if (!fetchedApi) throw Ort::Exception("ONNX Runtime does not offer API version 8", ORT_FAIL);
}

}  // namespace qx::ort
