#pragma once

#include "ort_api.h"

namespace qx::ort {

// One call's runtime environment. The runtime keeps a single environment per process, shared by
// reference count; when the last user's release is still tearing it down, another thread's
// creation fails with "Only one instance of LoggingManager ..." (error code 1). Creation and
// release are therefore serialised across the process, so that the next environment is only
// created once the previous one is gone. Sessions and runs stay concurrent.
class CallEnvironment {
 public:
  // The runtime's environment with the C++ language projection.
  CallEnvironment(OrtLoggingLevel loggingLevel, const char* logIdentifier);
  ~CallEnvironment();

  CallEnvironment(const CallEnvironment&) = delete;
  CallEnvironment& operator=(const CallEnvironment&) = delete;

  const Ort::Env& env() const { return env_; }

 private:
  Ort::Env env_{nullptr};
};

}  // namespace qx::ort
