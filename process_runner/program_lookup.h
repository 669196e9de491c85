#pragma once

#include <optional>
#include <string>

namespace qx::runner {

// True when `path` exists and, after symbolic links, is not a folder.
bool isFileNotFolder(const std::string& path);
bool isFolder(const std::string& path);

// True when `path` is a file (not a folder) whose mode lets the effective user execute it: for the
// superuser any execute bit, for the owner the owner's bit, for a group member the group's bit,
// for anybody else the others' bit.
bool isExecutableForCurrentUser(const std::string& path);

// The first folder of `searchPath` (a PATH value, ":"-separated, empty entries skipped) holding an
// executable file `name`.
std::optional<std::string> findInSearchPath(const std::string& name, const std::string& searchPath);

// The same search over the environment's PATH.
std::optional<std::string> findOnSearchPath(const std::string& name);

// Folder of the running executable, or empty when the system does not say.
std::string executableFolder();

// The program a bare or rooted name stands for: a rooted path unchanged, else the name next to
// the executable, in the current directory, or in a PATH folder, in that order.
std::optional<std::string> findProgram(const std::string& name);

// The program file that a shell-execute target names, if any: a rooted file, a local file URI, or
// a relative name in the current directory or on PATH, provided the user may execute it. Anything
// else (web addresses, folders, documents) names no program file.
std::optional<std::string> findShellProgram(const std::string& target);

}  // namespace qx::runner
