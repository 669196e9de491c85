#pragma once

#include <cstdint>

// The runtime's own C++ wrappers, over the API table that ort_api.cpp fetches when the library is
// loaded. Every wrapper the library uses calls only functions of table version 8.
#define ORT_API_MANUAL_INIT
#include <onnxruntime_cxx_api.h>
#undef ORT_API_MANUAL_INIT

namespace qx::ort {

// The table version the library is written against.
constexpr uint32_t kApiVersion = 8;

// Throws Ort::Exception when the runtime did not offer the table at load time; the wrappers may be
// used only after this returned.
void requireApi();

// Calls a runtime constructor whose last parameter receives the new object and hands the object to
// its owning wrapper. The wrappers' own factories (MemoryInfo::CreateCpu, Value::CreateTensor)
// leave that pointer uninitialised, so "nothing created, no error reported" could not be told
// apart; here it starts empty and shows as an empty wrapper.
template <typename Owner, typename Create, typename... Args>
Owner adopt(Create create, const Args&... args) {
  typename Owner::contained_type* created = nullptr;
  OrtStatus* status = create(args..., &created);
  Owner owner{created};  // owned first, released even on an error
  Ort::ThrowOnError(status);
  return owner;
}

}  // namespace qx::ort
