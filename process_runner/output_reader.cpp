#include "output_reader.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "text_encoding.h"

namespace qx::runner {
namespace {

constexpr std::size_t kChunkBytes = 1 << 20;
constexpr std::size_t kFirstTextUnits = 4096;

// Grows a malloc block; realloc of large blocks remaps pages instead of copying them.
template <typename T>
void growTo(MallocBlock<T>& block, std::size_t& capacity, std::size_t needed) {
  if (needed <= capacity) return;
  std::size_t grown = capacity == 0 ? kFirstTextUnits : capacity;
  while (grown < needed) grown *= 2;
  void* larger = std::realloc(block.get(), grown * sizeof(T));
  if (!larger) throw std::bad_alloc();
  block.release();
  block.reset(static_cast<T*>(larger));
  capacity = grown;
}

}  // namespace

OutputText readOutputText(int fd) {
  MallocBlock<unsigned char> chunk(static_cast<unsigned char*>(std::malloc(kChunkBytes)));
  if (!chunk) throw std::bad_alloc();
  OutputText result;
  std::size_t capacity = 0, units = 0;
  growTo(result.text, capacity, 1);
  OutputDecoder decoder;
  std::size_t pending = 0;  // bytes of an unfinished sequence kept at the chunk's start
  for (;;) {
    const ssize_t count = read(fd, chunk.get() + pending, kChunkBytes - pending);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) result.error = errno;
    const bool atEnd = count <= 0;
    const std::size_t available = pending + static_cast<std::size_t>(count > 0 ? count : 0);
    growTo(result.text, capacity, units + OutputDecoder::capacityFor(available) + 1);
    std::size_t written = 0;
    const std::size_t used = decoder.decode(chunk.get(), available, atEnd, result.text.get() + units, written);
    units += written;
    pending = available - used;
    std::memmove(chunk.get(), chunk.get() + used, pending);
    if (atEnd) break;
  }
  result.text.get()[units] = 0;
  // Give back what the decoding did not use; keeping the larger block would be fine too.
  if (units + 1 < capacity) {
    if (void* fitted = std::realloc(result.text.get(), (units + 1) * sizeof(char16_t))) {
      result.text.release();
      result.text.reset(static_cast<char16_t*>(fitted));
    }
  }
  return result;
}

}  // namespace qx::runner
