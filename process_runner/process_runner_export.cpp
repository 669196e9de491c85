// The host binds these two names.
#include "program.h"
#include "qx_boundary_guard.h"
#include "qx_export.h"

using qx::runner::Program;

extern "C" {

QX_EXPORT char16_t* runProcess(const char16_t* fileName, const char16_t* arguments) {
  char16_t* text = qx::guardedCall<char16_t*>(nullptr, [&] { return Program::RunProcess(fileName, arguments); });
  // Memory ran out somewhere on the way: the host still gets a text it can free.
  return text ? text : qx::runner::emptyText();
}

QX_EXPORT void runProcessShell(const char16_t* fileName) {
  qx::guardedCall([&] { Program::RunProcessShell(fileName); });
}

}  // extern "C"
