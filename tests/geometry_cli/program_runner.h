#pragma once

// Runs a built program as a child process, its standard output and error captured.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"

namespace qx::test {

using ProgramRun = ChildRun;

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
                             const std::string& emulator = "") {
  std::vector<std::string> words = launchPrefix(emulator);
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return runChild(words);
}

}  // namespace qx::test
