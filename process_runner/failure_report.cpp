/*
 * Builds failure lines and sends them to standard error through write itself, without stdio.
 */
#include "failure_report.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

namespace qx::runner {

namespace {

void writeLine(const char* at, std::size_t left) noexcept {
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, at, left);
    // Interrupted before any byte went out, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to report to
    // A short write continues with the remainder.
    at += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void reportFailure(const char* operation, const std::string& subject, const std::string& reason) {
  const std::string line = std::string("process_runner: ") + operation + " \"" + subject + "\": " + reason + "\n";
  writeLine(line.data(), line.size());
}

void reportOutOfMemory(const char* operation) noexcept {
  char line[96] = "process_runner: ";
  // At most 16 + 40 + 16 characters and the terminator, 73 bytes, fit the 96.
  std::strncat(line, operation, 40);
  std::strcat(line, ": out of memory\n");
  writeLine(line, std::strlen(line));
}

}  // namespace qx::runner
