#include "ort_environment.h"

#include <mutex>

namespace qx::ort {
namespace {

std::mutex& environmentLifecycle() {
  static std::mutex lifecycle;
  return lifecycle;
}

}  // namespace

CallEnvironment::CallEnvironment(OrtLoggingLevel loggingLevel, const char* logIdentifier) {
  const std::lock_guard<std::mutex> lock(environmentLifecycle());
  env_ = Ort::Env(loggingLevel, logIdentifier);  // a failure releases what was created, still locked
}

CallEnvironment::~CallEnvironment() {
  const std::lock_guard<std::mutex> lock(environmentLifecycle());
  env_ = Ort::Env(nullptr);  // releases the environment under the lock
}

}  // namespace qx::ort
