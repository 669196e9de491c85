#pragma once

#include <exception>
#include <utility>

namespace qx {

// Runs the body of an export so that no C++ exception reaches the host, whose process would
// end on one. A body that throws has written nothing the caller can see, as long as it writes
// its outputs only after all fallible work is done; the guard returns `onFailure` then.
template <typename Result, typename Body>
Result guardedCall(Result onFailure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return onFailure;
  }
}

// Same for exports that return nothing.
template <typename Body>
void guardedCall(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace qx
