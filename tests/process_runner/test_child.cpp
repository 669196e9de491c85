// A child for the runner's tests: each mode exercises one way a program can use its output.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) std::exit(3);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void writeText(const std::string& text) { writeAll(STDOUT_FILENO, text.data(), text.size()); }

int hexDigit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::string fromHex(const char* hex) {
  std::string bytes;
  for (const char* at = hex; at[0] && at[1]; at += 2) bytes += static_cast<char>(hexDigit(at[0]) * 16 + hexDigit(at[1]));
  return bytes;
}

void touch(const char* path) {
  if (FILE* file = std::fopen(path, "w")) std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "args";
  if (mode == "args") {
    // Every element of the vector, each on its own line, the program name first.
    for (int i = 0; i < argc; ++i) writeText(std::string(argv[i]) + "\n");
  } else if (mode == "hex" && argc > 2) {
    writeText(fromHex(argv[2]));
  } else if (mode == "repeat" && argc > 3) {
    // An optional prefix, then a byte pattern many times over in large writes, so that the
    // receiver's reads cut through its sequences.
    if (argc > 4) writeText(fromHex(argv[4]));
    std::size_t left = std::strtoull(argv[2], nullptr, 10);
    const std::string pattern = fromHex(argv[3]);
    std::string chunk;
    for (std::size_t i = 0; i < 4096 && i < left; ++i) chunk += pattern;
    while (left > 0) {
      const std::size_t now = left < 4096 ? left : 4096;
      writeAll(STDOUT_FILENO, chunk.data(), now * pattern.size());
      left -= now;
    }
  } else if (mode == "close-then-mark" && argc > 2) {
    writeText("before close");
    close(STDOUT_FILENO);
    usleep(300 * 1000);
    touch(argv[2]);
  } else if (mode == "grandchild" && argc > 2) {
    // The parent ends at once; a background process keeps the output open and writes later.
    if (fork() == 0) {
      usleep(300 * 1000);
      writeText(argv[2]);
      _exit(0);
    }
    _exit(0);
  } else if (mode == "env" && argc > 2) {
    const char* value = std::getenv(argv[2]);
    writeText(value ? value : "(unset)");
  } else if (mode == "fds") {
    // Open descriptors other than the one this listing uses.
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return 2;
    std::string listed;
    while (dirent* entry = readdir(folder)) {
      if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(folder)) continue;
      listed += std::string(entry->d_name) + " ";
    }
    closedir(folder);
    writeText(listed);
  } else {
    return 2;
  }
  return 0;
}
