#include "opener.h"

// A build may name another opener (the tests use a recording stand-in).
#ifndef QX_PROCESS_RUNNER_OPENER
#ifdef __APPLE__
#define QX_PROCESS_RUNNER_OPENER "/usr/bin/open"
#else
#define QX_PROCESS_RUNNER_OPENER "xdg-open"
#endif
#endif

namespace qx::runner {

const char* openerProgram() { return QX_PROCESS_RUNNER_OPENER; }

}  // namespace qx::runner
