#include "failure_report.h"

#include <errno.h>
#include <unistd.h>

namespace qx::runner {

void reportFailure(const char* operation, const std::string& subject, const std::string& reason) {
  const std::string line = std::string("process_runner: ") + operation + " \"" + subject + "\": " + reason + "\n";
  const char* at = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to report to
    at += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace qx::runner
