#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::runner {

// Splits a command-line argument string into the arguments a program receives: blanks separate,
// double quotes group (two in a row inside a group give a literal one), and backslashes escape a
// double quote only when they directly precede it.
std::vector<std::string> splitArguments(std::string_view text);

}  // namespace qx::runner
