// The host binds these two names.
#include "failure_report.h"
#include "program.h"
#include "qx_boundary_guard.h"
#include "qx_export.h"

using qx::runner::Program;

extern "C" {

QX_EXPORT char16_t* runProcess(const char16_t* fileName, const char16_t* arguments) {
  char16_t* text = qx::guardedCall<char16_t*>(nullptr, [&] { return Program::RunProcess(fileName, arguments); });
  if (text) return text;
  // Memory ran out somewhere on the way: the host still gets a text it can free.
  qx::runner::reportOutOfMemory("cannot run");
  return qx::runner::emptyText();
}

QX_EXPORT void runProcessShell(const char16_t* fileName) {
  if (!qx::guardedCall(false, [&] {
        Program::RunProcessShell(fileName);
        return true;
      })) {
    qx::runner::reportOutOfMemory("cannot open");
  }
}

}  // extern "C"
