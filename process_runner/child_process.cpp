#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

extern char** environ;

namespace qx::runner {
namespace {

// Moves a descriptor above the standard three, keeping close-on-exec: when the host has closed
// one of them, a new pipe could otherwise land on 0, 1 or 2.
int clearOfStandardDescriptors(UniqueFd& fd) {
  if (fd.get() > STDERR_FILENO) return 0;
  const int moved = fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return errno;
  fd.reset(moved);
  return 0;
}

// A posix_spawn settings object, initialised on construction and destroyed with its owner.
template <typename T, int (*initialise)(T*), int (*destroy)(T*)>
class SpawnSettings {
 public:
  SpawnSettings() : error_(initialise(&settings_)) {}
  ~SpawnSettings() {
    if (error_ == 0) destroy(&settings_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  int error() const { return error_; }
  T* get() { return &settings_; }

 private:
  T settings_;
  int error_;
};

using SpawnActions =
    SpawnSettings<posix_spawn_file_actions_t, posix_spawn_file_actions_init, posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnSettings<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// The child should not inherit the calling thread's blocked signals or an ignored SIGPIPE, which
// hosts commonly set for themselves.
int resetSignals(posix_spawnattr_t* attributes) {
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef __APPLE__
  flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
  if (int error = posix_spawnattr_setsigmask(attributes, &none)) return error;
  if (int error = posix_spawnattr_setsigdefault(attributes, &defaults)) return error;
  return posix_spawnattr_setflags(attributes, flags);
}

// Leaves the child with the standard three descriptors only, whatever the host opened without
// close-on-exec.
int keepOnlyStandardDescriptors(posix_spawn_file_actions_t* actions) {
#ifdef __APPLE__
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (int error = posix_spawn_file_actions_addinherit_np(actions, fd)) return error;
  }
  return 0;
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  return posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
#else
  (void)actions;
  return 0;
#endif
}

void* waitInBackground(void* pidAsPointer) {
  waitForChild(static_cast<pid_t>(reinterpret_cast<std::intptr_t>(pidAsPointer)));
  return nullptr;
}

}  // namespace

int makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int ends[2];
#ifdef __APPLE__
  if (pipe(ends) != 0) return errno;
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
#else
  if (pipe2(ends, O_CLOEXEC) != 0) return errno;
#endif
  readEnd.reset(ends[0]);
  writeEnd.reset(ends[1]);
  if (int error = clearOfStandardDescriptors(readEnd)) return error;
  return clearOfStandardDescriptors(writeEnd);
}

int startChild(const std::string& path, const std::vector<std::string>& argv, int outputFd, pid_t& pid) {
  std::vector<char*> argumentPointers;
  argumentPointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv) argumentPointers.push_back(const_cast<char*>(argument.c_str()));
  argumentPointers.push_back(nullptr);

  SpawnActions actions;
  if (actions.error()) return actions.error();
  if (outputFd >= 0) {
    if (int error = posix_spawn_file_actions_adddup2(actions.get(), outputFd, STDOUT_FILENO)) return error;
  }
  if (int error = keepOnlyStandardDescriptors(actions.get())) return error;
  SpawnAttributes attributes;
  if (attributes.error()) return attributes.error();
  if (int error = resetSignals(attributes.get())) return error;

  pid_t started = 0;
  const int error = posix_spawn(&started, path.c_str(), actions.get(), attributes.get(), argumentPointers.data(), environ);
  if (error == 0) pid = started;
  return error;
}

void waitForChild(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

int reapWhenEnded(pid_t pid) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes)) return error;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // The thread only waits; a small stack keeps many watched children cheap.
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  // Host signals should be delivered to the host's own threads, never to the watcher.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, waitInBackground,
                                   reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
  return error;
}

}  // namespace qx::runner
