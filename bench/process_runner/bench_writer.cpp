// Writes the given number of ASCII bytes to standard output, in large chunks.
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  std::size_t left = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 0;
  const std::string chunk(1 << 20, 'x');
  while (left > 0) {
    const std::size_t now = left < chunk.size() ? left : chunk.size();
    const ssize_t written = write(STDOUT_FILENO, chunk.data(), now);
    if (written <= 0) return 1;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}
