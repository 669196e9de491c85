#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "unique_fd.h"

namespace qx::runner {

// Both ends of a pipe, close-on-exec and clear of the standard descriptors, so a child started
// meanwhile by another thread cannot inherit them. Returns 0 or an errno value.
int makePipe(UniqueFd& readEnd, UniqueFd& writeEnd);

// Starts `path` with `argv` and the host's environment, standard input and error. The child's
// standard output is `outputFd` when it is not negative, else the host's. The child keeps no other
// descriptor of the host. Returns 0 and sets `pid`, or returns the errno value of the failed start
// (ENOEXEC when the file's content is not executable).
int startChild(const std::string& path, const std::vector<std::string>& argv, int outputFd, pid_t& pid);

// Waits for the child to end; its status is of no interest.
void waitForChild(pid_t pid);

// Reaps the child on a background thread once it ends, without touching the host's SIGCHLD
// handling. Returns 0 or an errno value (the child is then left unwatched).
int reapWhenEnded(pid_t pid);

}  // namespace qx::runner
