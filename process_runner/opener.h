#pragma once

namespace qx::runner {

// The desktop's default-application opener: a rooted path, or a name looked up on PATH. Fixed
// when the library is built.
const char* openerProgram();

}  // namespace qx::runner
