#pragma once

#include <memory>

// Only the exception type of the C++ wrapper is used; the API table is fetched by ort_api.cpp.
#define ORT_API_MANUAL_INIT
#include <onnxruntime_cxx_api.h>
#undef ORT_API_MANUAL_INIT

namespace qx::ort {

// The table version the library is written against.
constexpr uint32_t kApiVersion = 8;

// The runtime's function table, fetched once when the library is loaded.
// Throws Ort::Exception when the runtime does not offer the version.
const OrtApi& api();

// Turns a non-empty status into an Ort::Exception with the runtime's message and code.
void check(OrtStatus* status);

// Releases each runtime object with its own release function.
struct Releaser {
  void operator()(OrtEnv* env) const noexcept;
  void operator()(OrtSessionOptions* options) const noexcept;
  void operator()(OrtSession* session) const noexcept;
  void operator()(OrtMemoryInfo* memoryInfo) const noexcept;
  void operator()(OrtValue* value) const noexcept;
  void operator()(OrtTensorTypeAndShapeInfo* info) const noexcept;
};

template <typename T>
using Owned = std::unique_ptr<T, Releaser>;

// Calls a runtime constructor whose last parameter receives the new object, and owns the result.
template <typename T, typename Create, typename... Args>
Owned<T> make(Create create, Args... args) {
  T* created = nullptr;
  OrtStatus* status = create(args..., &created);
  Owned<T> owned(created);
  check(status);
  return owned;
}

}  // namespace qx::ort
