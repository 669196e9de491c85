#pragma once

// Runs a built program as a child process, its standard output and error captured in files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace qx::test {

struct ProgramRun {
  int status = -1;  // exit status; -1 when the program did not exit normally
  long peakKilobytes = 0;  // the child's largest resident set
  std::string out;
  std::string err;
};

inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The one place that knows how a program is started: a cross build runs it through the
// emulator, given as words separated by '|'.
inline std::vector<std::string> launchPrefix(const std::string& emulator) {
  std::vector<std::string> words;
  std::istringstream in(emulator);
  for (std::string word; std::getline(in, word, '|');) {
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& captureFolder, const std::string& emulator = "") {
  std::vector<std::string> words = launchPrefix(emulator);
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const std::string outPath = captureFolder + "/stdout.txt", errPath = captureFolder + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + words.front());

  int waitStatus = 0;
  rusage usage{};
  if (wait4(child, &waitStatus, 0, &usage) != child) throw std::runtime_error("lost child " + words.front());
  ProgramRun run;
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  run.peakKilobytes = usage.ru_maxrss;
  run.out = fileText(outPath);
  run.err = fileText(errPath);
  return run;
}

}  // namespace qx::test
