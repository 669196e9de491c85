/*
 * Turns a program name or a shell-style target into the path of a file on disk. findProgram
 * accepts a plain file beside the executable or in the current directory without testing
 * permission, while findShellProgram also reads file URIs and ends with the system's access check
 * on whatever it found. Both fall back to the PATH walk, which passes over candidates that fail
 * the mode-bit test. No state is kept between calls, so a result reflects the environment,
 * directory and files at that moment.
 */
#include "program_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace qx::runner {
namespace {

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

bool inGroup(gid_t group) {
  // The effective group is tested by itself because POSIX leaves open whether getgroups lists it.
  if (getegid() == group) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // A failure returns -1, so the loop below does not run and the answer is false.
  const int filled = getgroups(count, groups.data());
  for (int i = 0; i < filled; ++i) {
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  }
  return false;
}

std::string searchPathVariable() {
  const char* value = std::getenv("PATH");
  return value ? value : "";
}

// "scheme:" with a scheme of a letter followed by letters, digits, '+', '-' or '.'.
bool isAbsoluteUri(const std::string& target) {
  if (target.empty() || !std::isalpha(static_cast<unsigned char>(target[0]))) return false;
  for (std::size_t i = 1; i < target.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(target[i]);
    if (c == ':') return true;
    // A slash before any colon ends the scan, so "dir/a:b" is a relative path, while "a:b" counts
    // as a URI.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A malformed or cut-off escape is copied as it stands; "%41" gives 4 * 16 + 1 = 65, 'A'.
    // Decoded text is not scanned again, so "%2541" becomes "%41".
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Local path of a "file" URI with an empty host ("file:///x" or "file:/x"); nothing otherwise.
std::optional<std::string> localPathOfFileUri(const std::string& uri) {
  constexpr std::size_t schemeLength = 5;  // "file:"
  if (uri.size() < schemeLength) return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i) {
    if (std::tolower(static_cast<unsigned char>(uri[i])) != "file"[i]) return std::nullopt;
  }
  if (uri[4] != ':') return std::nullopt;
  std::string rest = uri.substr(schemeLength);
  if (rest.compare(0, 2, "//") == 0) {
    const std::size_t pathStart = rest.find('/', 2);
    if (pathStart != 2) return std::nullopt;  // a host, or no path at all
    rest = rest.substr(pathStart);
  }
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  // Query and fragment are not part of the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // Decoding must follow the cut: "/a%3Fb?c" is first cut to "/a%3Fb" and then names "/a?b".
  std::string path = percentDecoded(rest);
  // An encoded zero byte would cut the path short and name a different file than the URI.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace

bool isFileNotFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool isFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isExecutableForCurrentUser(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  const uid_t user = geteuid();
  if (user == 0) return (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  // Only the first matching class counts: with mode 0655 the owner is refused although group and
  // others may execute.
  if (user == info.st_uid) return (info.st_mode & S_IXUSR) != 0;
  if (inGroup(info.st_gid)) return (info.st_mode & S_IXGRP) != 0;
  return (info.st_mode & S_IXOTH) != 0;
}

std::optional<std::string> findInSearchPath(const std::string& name, const std::string& searchPath) {
  std::size_t start = 0;
  // The last entry sets start to size + 1, which ends the loop; "a:b" takes start through 0, 2 and
  // 4.
  while (start <= searchPath.size()) {
    std::size_t stop = searchPath.find(':', start);
    if (stop == std::string::npos) stop = searchPath.size();
    if (stop > start) {
      std::string candidate = joinPath(searchPath.substr(start, stop - start), name);
      if (isExecutableForCurrentUser(candidate)) return candidate;
    }
    start = stop + 1;
  }
  return std::nullopt;
}

std::optional<std::string> findOnSearchPath(const std::string& name) {
  return findInSearchPath(name, searchPathVariable());
}

std::string executableFolder() {
  std::string path;
#ifdef __APPLE__
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string buffer(size, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
  path = buffer.c_str();
#else
  std::string buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink truncates silently and adds no terminator, so a completely filled buffer is treated
  // as failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  path.assign(buffer.data(), static_cast<std::size_t>(length));
#endif
  const std::size_t slash = path.rfind('/');
  // "/opt/tool" gives "/opt"; "/tool" keeps its slash and gives "/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> findProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // Not checked for existence, so a caller can receive a path that names nothing.
  if (name[0] == '/') return name;
  const std::string besideExecutable = executableFolder();
  if (!besideExecutable.empty()) {
    std::string candidate = joinPath(besideExecutable, name);
    if (isFileNotFolder(candidate)) return candidate;
  }
  if (isFileNotFolder(name)) return name;  // relative to the current directory
  return findOnSearchPath(name);
}

std::optional<std::string> findShellProgram(const std::string& target) {
  if (target.empty()) return std::nullopt;
  std::optional<std::string> found;
  if (target[0] == '/') {
    if (isFileNotFolder(target)) found = target;
  } else if (isAbsoluteUri(target)) {
    std::optional<std::string> local = localPathOfFileUri(target);
    if (local && isFileNotFolder(*local)) found = local;
  } else if (isFileNotFolder(target)) {
    // A match here settles the search even without execute permission; PATH is then not tried and
    // the check below returns nothing.
    found = target;
  } else {
    found = findOnSearchPath(target);
  }
  // What counts is whether the system would let this user execute the file.
  if (found && faccessat(AT_FDCWD, found->c_str(), X_OK, AT_EACCESS) != 0) return std::nullopt;
  return found;
}

}  // namespace qx::runner
