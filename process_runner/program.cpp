#include "program.h"

#include <errno.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "argument_splitter.h"
#include "child_process.h"
#include "failure_report.h"
#include "opener.h"
#include "output_reader.h"
#include "program_lookup.h"
#include "text_encoding.h"

namespace qx::runner {
namespace {

constexpr const char* kCannotRun = "cannot run";
constexpr const char* kCannotOpen = "cannot open";

std::string describe(int error) { return std::strerror(error); }

// A started child with the read end of its output pipe. Dropping it closes the read end first,
// so a child still writing is not left blocked on a full pipe, and then waits for the child.
class RunningChild {
 public:
  RunningChild(pid_t pid, UniqueFd output) : pid_(pid), output_(std::move(output)) {}
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;
  ~RunningChild() {
    output_.reset();
    waitForChild(pid_);
  }
  int output() const { return output_.get(); }

 private:
  pid_t pid_;
  UniqueFd output_;
};

void watch(pid_t pid, const std::string& target) {
  if (int error = reapWhenEnded(pid)) reportFailure("cannot watch the child of", target, describe(error));
}

}  // namespace

char16_t* emptyText() {
  auto* block = static_cast<char16_t*>(std::malloc(sizeof(char16_t)));
  if (block) *block = 0;
  return block;
}

char16_t* Program::RunProcess(const char16_t* fileName, const char16_t* arguments) {
  const std::string name = utf8FromUtf16(fileName);
  if (name.empty()) {
    reportFailure(kCannotRun, name, "no program named");
    return emptyText();
  }
  const std::optional<std::string> program = findProgram(name);
  if (!program) {
    reportFailure(kCannotRun, name, "program not found");
    return emptyText();
  }
  if (isFolder(*program)) {
    reportFailure(kCannotRun, name, "is a folder");
    return emptyText();
  }

  // The child sees the name as the host gave it, not the resolved path.
  std::vector<std::string> argv{name};
  for (std::string& argument : splitArguments(utf8FromUtf16(arguments))) argv.push_back(std::move(argument));

  UniqueFd readEnd, writeEnd;
  if (int error = makePipe(readEnd, writeEnd)) {
    reportFailure(kCannotRun, name, "no pipe for its output: " + describe(error));
    return emptyText();
  }
  pid_t pid = 0;
  if (int error = startChild(*program, argv, writeEnd.get(), pid)) {
    reportFailure(kCannotRun, name, describe(error));
    return emptyText();
  }
  writeEnd.reset();  // only the child and whoever it hands the pipe on to may hold it now

  OutputText output;
  {
    RunningChild child(pid, std::move(readEnd));
    output = readOutputText(child.output());
  }  // the child has ended here
  if (output.error) {
    reportFailure(kCannotRun, name, "its output could not be read: " + describe(output.error));
    return emptyText();
  }
  return output.text.release();
}

void Program::RunProcessShell(const char16_t* fileName) {
  const std::string target = utf8FromUtf16(fileName);
  if (target.empty()) {
    reportFailure(kCannotOpen, target, "nothing named");
    return;
  }
  if (const std::optional<std::string> program = findShellProgram(target)) {
    pid_t pid = 0;
    const int error = startChild(*program, {target}, -1, pid);
    if (error == 0) {
      watch(pid, target);
      return;
    }
    // A file marked executable whose content is not a program is a document after all.
    if (error != ENOEXEC) {
      reportFailure(kCannotOpen, target, describe(error));
      return;
    }
  }

  const std::string opener = openerProgram();
  const std::optional<std::string> openerPath = opener[0] == '/' ? std::optional<std::string>(opener) : findOnSearchPath(opener);
  if (!openerPath) {
    reportFailure(kCannotOpen, target, "the opener " + opener + " was not found");
    return;
  }
  pid_t pid = 0;
  if (int error = startChild(*openerPath, {opener, target}, -1, pid)) {
    reportFailure(kCannotOpen, target, "the opener " + opener + " could not start: " + describe(error));
    return;
  }
  watch(pid, target);
}

}  // namespace qx::runner
