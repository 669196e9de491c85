#include "ort_api.h"

#include <string>

namespace qx::ort {
namespace {

const OrtApi* fetchedApi = nullptr;

// Runs when the library is loaded; a second run of the start-up keeps the first table.
__attribute__((constructor)) void fetchApi() {
  if (!fetchedApi) fetchedApi = OrtGetApiBase()->GetApi(kApiVersion);
}

}  // namespace

const OrtApi& api() {
  if (!fetchedApi) throw Ort::Exception("ONNX Runtime does not offer API version 8", ORT_FAIL);
  return *fetchedApi;
}

void check(OrtStatus* status) {
  if (!status) return;
  const OrtApi& table = api();
  std::string message = table.GetErrorMessage(status);
  const OrtErrorCode code = table.GetErrorCode(status);
  table.ReleaseStatus(status);
  throw Ort::Exception(std::move(message), code);
}

// An object exists only when the table was there to create it.
void Releaser::operator()(OrtEnv* env) const noexcept { fetchedApi->ReleaseEnv(env); }
void Releaser::operator()(OrtSessionOptions* options) const noexcept {
  fetchedApi->ReleaseSessionOptions(options);
}
void Releaser::operator()(OrtSession* session) const noexcept { fetchedApi->ReleaseSession(session); }
void Releaser::operator()(OrtMemoryInfo* memoryInfo) const noexcept {
  fetchedApi->ReleaseMemoryInfo(memoryInfo);
}
void Releaser::operator()(OrtValue* value) const noexcept { fetchedApi->ReleaseValue(value); }
void Releaser::operator()(OrtTensorTypeAndShapeInfo* info) const noexcept {
  fetchedApi->ReleaseTensorTypeAndShapeInfo(info);
}

}  // namespace qx::ort
