/*
 * Converts between the UTF-16 of the host and the bytes of child processes, turning malformed
 * input into U+FFFD instead of failing. OutputDecoder::decode settles the encoding once, from the
 * first bytes, and keeps it in encoding_ for later calls, so one decoder serves one stream and its
 * chunks must arrive in order. It then hands the remaining bytes to one of three decoders, which
 * advance the output pointer and return where they stopped. Bytes from that point on are not
 * stored here, so the caller has to keep them. The output buffer must hold capacityFor(byteCount)
 * units.
 */
#include "text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qx::runner {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf8(std::string& out, std::uint32_t codePoint) {
  // The lead byte's high bits give the sequence length and each later byte carries six bits:
  // U+20AC becomes E2 82 AC. Surrogates are not checked here; the caller replaces them beforehand.
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Writes a code point as one or two UTF-16 units.
char16_t* putCodePoint(char16_t* out, std::uint32_t codePoint) {
  if (codePoint < 0x10000) {
    *out++ = static_cast<char16_t>(codePoint);
  } else {
    // Leaves 20 bits, ten for each surrogate: 0x1F600 becomes 0xF600, giving D83D and DE00.
    codePoint -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  }
  return out;
}

// UTF-8 with the "maximal subpart" rule: a lead byte and the continuation bytes that could still
// belong to it form one invalid sequence, so the byte that breaks the sequence starts afresh.
// Without `atEnd`, a sequence cut off by the end of the bytes is left for the next call.
const unsigned char* decodeUtf8(const unsigned char* in, const unsigned char* end, bool atEnd, char16_t*& out) {
  while (in < end) {
    // Plain ASCII dominates real output; widen it in blocks.
#ifdef __SSE2__
    while (end - in >= 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      // Bytes from 0x80 up have their top bit set, so a nonzero mask means the block is not pure
      // ASCII and goes to the slower paths below.
      if (_mm_movemask_epi8(block) != 0) break;
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
      in += 16;
      out += 16;
    }
#endif
    while (end - in >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in, sizeof word);
      // Tests the top bit of all eight bytes at once; byte order does not matter.
      if (word & 0x8080808080808080ull) break;
      for (int i = 0; i < 8; ++i) out[i] = in[i];
      in += 8;
      out += 8;
    }
    if (in == end) break;
    // Kept so that a sequence cut off by the chunk's end can be returned from its lead byte, to be
    // decoded whole next time.
    const unsigned char* const sequence = in;
    const unsigned char lead = *in;
    if (lead < 0x80) {
      *out++ = lead;
      ++in;
      continue;
    }
    int length = 0;
    std::uint32_t codePoint = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;  // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07;
      if (lead == 0xF0) low = 0x90;  // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      *out++ = kReplacement;
      // Stray continuation bytes, C0, C1 and F5 to FF can never start a sequence, so just one byte
      // is consumed.
      ++in;
      continue;
    }
    ++in;
    int taken = 1;
    while (taken < length && in < end) {
      const unsigned char next = *in;
      // The offending byte is not consumed: E0 80 gives one U+FFFD for E0, then 80 is read as a
      // new lead and gives another.
      if (next < low || next > high) break;
      codePoint = (codePoint << 6) | (next & 0x3F);
      // The narrowed range applies to the first continuation byte only.
      low = 0x80;
      high = 0xBF;
      ++in;
      ++taken;
    }
    if (taken == length) {
      out = putCodePoint(out, codePoint);
    } else if (in == end && !atEnd) {
      return sequence;  // may still complete
    } else {
      *out++ = kReplacement;
    }
  }
  return in;
}

std::uint32_t readUnit16(const unsigned char* in, bool bigEndian) {
  return bigEndian ? (std::uint32_t(in[0]) << 8 | in[1]) : (std::uint32_t(in[1]) << 8 | in[0]);
}

const unsigned char* decodeUtf16(const unsigned char* in, const unsigned char* end, bool bigEndian, bool atEnd,
                                 char16_t*& out) {
  while (end - in >= 2) {
    const std::uint32_t unit = readUnit16(in, bigEndian);
    if (isHighSurrogate(unit) && end - in < 4 && !atEnd) return in;  // its partner may follow
    in += 2;
    // An unpaired high surrogate consumes only its own two bytes, so the unit after it is decoded
    // normally.
    if (isHighSurrogate(unit) && end - in >= 2 && isLowSurrogate(readUnit16(in, bigEndian))) {
      *out++ = static_cast<char16_t>(unit);
      *out++ = static_cast<char16_t>(readUnit16(in, bigEndian));
      in += 2;
    } else {
      *out++ = isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacement : static_cast<char16_t>(unit);
    }
  }
  if (in != end && atEnd) {
    *out++ = kReplacement;  // a dangling odd byte
    in = end;
  }
  return in;
}

const unsigned char* decodeUtf32(const unsigned char* in, const unsigned char* end, bool bigEndian, bool atEnd,
                                 char16_t*& out) {
  while (end - in >= 4) {
    const std::uint32_t codePoint =
        bigEndian ? (std::uint32_t(in[0]) << 24 | std::uint32_t(in[1]) << 16 | std::uint32_t(in[2]) << 8 | in[3])
                  : (std::uint32_t(in[3]) << 24 | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0]);
    in += 4;
    // Surrogate values and anything above U+10FFFF are invalid; without this test putCodePoint
    // would emit lone surrogates or meaningless pairs.
    const bool valid = codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    out = putCodePoint(out, valid ? codePoint : kReplacement);
  }
  if (in != end && atEnd) {
    *out++ = kReplacement;  // a dangling partial unit
    in = end;
  }
  return in;
}

bool startsWith(const unsigned char* bytes, std::size_t count, std::initializer_list<unsigned char> mark) {
  return count >= mark.size() && std::equal(mark.begin(), mark.end(), bytes);
}

}  // namespace

std::string utf8FromUtf16(const char16_t* text) {
  std::string out;
  if (!text) return out;
  for (const char16_t* at = text; *at; ++at) {
    const std::uint32_t unit = *at;
    // Reading at[1] stays within the text: at is not the terminator here, so at[1] is at worst the
    // terminator, which is no low surrogate.
    if (isHighSurrogate(unit) && isLowSurrogate(at[1])) {
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (std::uint32_t(at[1]) - 0xDC00));
      ++at;
    } else {
      appendUtf8(out, isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacement : unit);
    }
  }
  return out;
}

std::size_t OutputDecoder::decode(const unsigned char* bytes, std::size_t byteCount, bool atEnd, char16_t* out,
                                  std::size_t& units) {
  const unsigned char* in = bytes;
  const unsigned char* const end = bytes + byteCount;
  if (encoding_ == Encoding::Undecided) {
    // The longest mark has four bytes; wait for them unless the output is shorter.
    if (byteCount < 4 && !atEnd) {
      // Reports no bytes used and leaves the encoding undecided, so the caller must offer these
      // bytes again with more.
      units = 0;
      return 0;
    }
    // The four-byte UTF-32 LE mark begins like the UTF-16 LE one, so it is tried first.
    struct Mark {
      std::initializer_list<unsigned char> bytes;
      Encoding encoding;
    };
    const Mark marks[] = {
        {{0xFF, 0xFE, 0x00, 0x00}, Encoding::Utf32Le}, {{0x00, 0x00, 0xFE, 0xFF}, Encoding::Utf32Be},
        {{0xEF, 0xBB, 0xBF}, Encoding::Utf8},          {{0xFE, 0xFF}, Encoding::Utf16Be},
        {{0xFF, 0xFE}, Encoding::Utf16Le},
    };
    // The default when no mark matches. Leaving Undecided here also means that a mark later in the
    // stream is decoded as ordinary text.
    encoding_ = Encoding::Utf8;
    for (const Mark& mark : marks) {
      if (startsWith(bytes, byteCount, mark.bytes)) {
        encoding_ = mark.encoding;
        in += mark.bytes.size();
        break;
      }
    }
  }
  char16_t* written = out;
  switch (encoding_) {
    case Encoding::Utf16Le: in = decodeUtf16(in, end, false, atEnd, written); break;
    case Encoding::Utf16Be: in = decodeUtf16(in, end, true, atEnd, written); break;
    case Encoding::Utf32Le: in = decodeUtf32(in, end, false, atEnd, written); break;
    case Encoding::Utf32Be: in = decodeUtf32(in, end, true, atEnd, written); break;
    default: in = decodeUtf8(in, end, atEnd, written); break;
  }
  units = static_cast<std::size_t>(written - out);
  // Includes the bytes of a dropped mark, so the caller does not offer the mark again.
  return static_cast<std::size_t>(in - bytes);
}

}  // namespace qx::runner
