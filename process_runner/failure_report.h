#pragma once

#include <string>

namespace qx::runner {

// Writes one line on standard error naming the operation, the program or target and the reason.
// The line goes out in one write so that lines of concurrent calls do not interleave.
void reportFailure(const char* operation, const std::string& subject, const std::string& reason);

// The same without allocating, for when memory ran out: "cannot run" or "cannot open".
void reportOutOfMemory(const char* operation) noexcept;

}  // namespace qx::runner
