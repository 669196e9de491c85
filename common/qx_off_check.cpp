// Walks an OFF file the way CGAL's reader does (its header scanner, then one line a point and one
// line a face, each after any blank and '#' lines) and accepts it only where every step of that
// reader stays inside what it allocated. The reader sizes its point and face arrays by the header's
// counts and a face by its first number before reading them, and indexes colour entries it never
// counted.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "qx_mesh_file_check.h"
#include "qx_text_words.h"

namespace qx::meshfile {

namespace {

// The header scanner multiplies the sum of the counts by 2.1 into an int, and twice the edge count.
constexpr std::int64_t kMaxElements = 1'000'000'000;
constexpr std::int64_t kMaxEdges = std::int64_t{1} << 30;

// Blank space as the reader's stream sees it in the C locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class OffCursor {
 public:
  explicit OffCursor(std::string_view bytes) : bytes_(bytes) {}

  bool atEnd() const { return position_ >= bytes_.size(); }
  char peek() const { return bytes_[position_]; }
  std::size_t remaining() const { return bytes_.size() - position_; }

  void skipSpace() {
    while (!atEnd() && isSpace(peek())) ++position_;
  }

  // Past the next '\n', or to the end.
  void skipLine() {
    const std::size_t end = bytes_.find('\n', position_);
    position_ = end == std::string_view::npos ? bytes_.size() : end + 1;
  }

  // Blank space and whole '#' comment lines, as the reader skips them before a keyword or a line.
  void skipSpaceAndComments() {
    for (skipSpace(); !atEnd() && peek() == '#'; skipSpace()) skipLine();
  }

  // A word of letters and digits (the reader swallows the character after it too: see take()).
  std::string_view keyword() {
    const std::size_t start = position_;
    while (!atEnd() && std::isalnum(static_cast<unsigned char>(peek()))) ++position_;
    return bytes_.substr(start, position_ - start);
  }

  std::optional<char> take() {
    if (atEnd()) return std::nullopt;
    return bytes_[position_++];
  }

  // A count of the text header: digits only, ending where the blank space begins.
  std::optional<std::int64_t> count() {
    skipSpace();
    const std::size_t start = position_;
    while (!atEnd() && !isSpace(peek())) ++position_;
    const std::string_view word = bytes_.substr(start, position_ - start);
    if (word.empty() || word.size() > 10) return std::nullopt;
    for (char c : word)
      if (!isDigit(c)) return std::nullopt;
    return detail::parseInteger(word);
  }

  // The rest of the line, without its '\n' and without a '#' comment.
  std::string_view line() {
    const std::size_t start = position_;
    skipLine();
    std::string_view text = bytes_.substr(start, position_ - start);
    const std::size_t comment = text.find('#');
    return comment == std::string_view::npos ? text : text.substr(0, comment);
  }

  std::optional<std::int32_t> bigEndian32() {
    if (remaining() < 4) return std::nullopt;
    std::uint32_t raw = 0;
    for (int k = 0; k < 4; ++k) raw = (raw << 8) | static_cast<unsigned char>(bytes_[position_ + k]);
    position_ += 4;
    return static_cast<std::int32_t>(raw);
  }

  bool skip(std::uint64_t byteCount) {
    if (byteCount > remaining()) return false;
    position_ += static_cast<std::size_t>(byteCount);
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

// The words of a line, one after another.
class Words {
 public:
  explicit Words(std::string_view line) : line_(line) {}
  std::string_view next() {
    while (i_ < line_.size() && isSpace(line_[i_])) ++i_;
    const std::size_t start = i_;
    while (i_ < line_.size() && !isSpace(line_[i_])) ++i_;
    return line_.substr(start, i_ - start);
  }
  std::string_view rest() const { return line_.substr(i_); }

 private:
  std::string_view line_;
  std::size_t i_ = 0;
};

// The numbers of a line, all of them, or nothing when a word is not a number: the reader stops at
// the first word it cannot read and would see fewer entries than the line holds.
bool lineNumbers(std::string_view line, std::vector<double>& numbers) {
  numbers.clear();
  Words words(line);
  for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
    const auto value = detail::parseDecimal(word);
    if (!value) return false;
    numbers.push_back(*value);
  }
  return true;
}

bool isWholeNumberBelow(double value, double limit) { return value >= 0 && value < limit && std::floor(value) == value; }

// Colour entries from `first` on, in the forms the reader indexes: one colour-map index, or three
// or more values of which it converts the first three to bytes (as integers, or as fractions of 1).
bool isColour(const std::vector<double>& numbers, std::size_t first) {
  const std::size_t entries = numbers.size() - first;
  if (entries == 1) return isWholeNumberBelow(numbers[first], 2147483648.0);
  if (entries < 3) return false;
  bool integers = true;
  for (std::size_t k = first; k < first + 3; ++k) integers = integers && std::floor(numbers[k]) == numbers[k];
  for (std::size_t k = first; k < first + 3; ++k) {
    const double byte = integers ? numbers[k] : 255 * numbers[k];
    if (!(byte > -1 && byte < 256)) return false;
  }
  return true;
}

struct OffLayout {
  bool colours = false;
  bool normals = false;
  bool homogeneous = false;  // a fourth coordinate w divides the other three
  bool binary = false;
  std::int64_t points = 0;
  std::int64_t faces = 0;
};

std::optional<OffLayout> readHeader(OffCursor& in) {
  OffLayout layout;
  in.skipSpaceAndComments();
  std::string_view keyword = in.keyword();
  // The reader's prefixes in its order: colours, normals, homogeneous coordinates. Texture ("ST"),
  // n-dimensional and skeleton forms are read through entries the reader never counted.
  auto prefix = [&keyword](char letter) {
    const bool found = !keyword.empty() && keyword[0] == letter;
    if (found) keyword.remove_prefix(1);
    return found;
  };
  layout.colours = prefix('C');
  layout.normals = prefix('N');
  layout.homogeneous = prefix('4');
  if (keyword != "OFF") return std::nullopt;
  const auto after = in.take();
  if (!after || !isSpace(*after)) return std::nullopt;

  in.skipSpaceAndComments();
  if (in.atEnd()) return std::nullopt;
  std::int64_t edges = 0;
  if (isDigit(in.peek())) {
    const auto points = in.count(), faces = in.count(), edgeCount = in.count();
    if (!points || !faces || !edgeCount) return std::nullopt;
    layout.points = *points;
    layout.faces = *faces;
    edges = *edgeCount;
  } else {
    if (in.keyword() != "BINARY") return std::nullopt;
    const auto end = in.take();
    if (!end) return std::nullopt;
    if (*end != '\n') in.skipLine();
    const auto points = in.bigEndian32(), faces = in.bigEndian32(), edgeCount = in.bigEndian32();
    if (!points || !faces || !edgeCount || *points < 0 || *faces < 0 || *edgeCount < 0) return std::nullopt;
    layout.binary = true;
    layout.points = *points;
    layout.faces = *faces;
    edges = *edgeCount;
  }
  if (layout.points + layout.faces > kMaxElements || edges >= kMaxEdges) return std::nullopt;
  return layout;
}

// Numbers a point takes before any colour: x y z [w], then as many for its normal.
std::size_t coordinatesOf(const OffLayout& layout) {
  const std::size_t position = layout.homogeneous ? 4 : 3;
  return layout.normals ? 2 * position : position;
}

bool checkTextBody(OffCursor& in, const OffLayout& layout) {
  std::vector<double> numbers;
  const std::size_t coordinates = coordinatesOf(layout);
  bool pointColours = false;  // once one point has a colour the reader reads one for every later point
  for (std::int64_t p = 0; p < layout.points; ++p) {
    in.skipSpaceAndComments();
    if (in.atEnd()) return false;
    const std::string_view line = in.line();
    // Plain coordinates: the reader fails soundly on a line of too few numbers, so only the lines
    // count (each long enough for three numbers, which bounds the arrays sized by the counts).
    if (!layout.colours && !layout.homogeneous) {
      if (line.size() < 5) return false;
      continue;
    }
    if (!lineNumbers(line, numbers) || numbers.size() < coordinates) return false;
    if (layout.homogeneous && numbers[3] == 0) return false;
    if (!layout.colours) continue;
    pointColours = pointColours || numbers.size() > coordinates;
    if (pointColours && !isColour(numbers, coordinates)) return false;
  }
  bool faceColours = false;
  for (std::int64_t f = 0; f < layout.faces; ++f) {
    in.skipSpaceAndComments();
    if (in.atEnd()) return false;
    // The reader sizes the face by its first number before it reads the indices, all of which must
    // be there: whole numbers, as the reader reads them, so it sees at least these entries.
    Words words(in.line());
    const auto corners = detail::parseInteger(words.next());
    if (!corners || *corners < 3) return false;
    for (std::int64_t k = 0; k < *corners; ++k) {
      const auto index = detail::parseInteger(words.next());
      if (!index || *index < 0 || *index >= layout.points) return false;
    }
    if (!layout.colours) continue;  // the reader ignores what follows
    if (!lineNumbers(words.rest(), numbers)) return false;
    faceColours = faceColours || !numbers.empty();
    if (faceColours && !isColour(numbers, 0)) return false;
  }
  return true;
}

// The binary form as the reader takes it: big-endian floats a point (colours are not read), then a
// count and that many indices a face. Faces of fewer than three corners, in either form, are no
// polygons the driver can use.
bool checkBinaryBody(OffCursor& in, const OffLayout& layout) {
  const std::uint64_t pointBytes = 4 * coordinatesOf(layout);
  if (!in.skip(pointBytes * static_cast<std::uint64_t>(layout.points))) return false;
  for (std::int64_t f = 0; f < layout.faces; ++f) {
    const auto corners = in.bigEndian32();
    if (!corners || *corners < 3 || static_cast<std::uint64_t>(*corners) > in.remaining() / 4) return false;
    for (std::int32_t k = 0; k < *corners; ++k) {
      const auto index = in.bigEndian32();
      if (*index < 0 || *index >= layout.points) return false;
    }
  }
  return true;
}

}  // namespace

bool isSafeOffFile(std::string_view bytes) {
  OffCursor in(bytes);
  const auto layout = readHeader(in);
  if (!layout) return false;
  return layout->binary ? checkBinaryBody(in, *layout) : checkTextBody(in, *layout);
}

}  // namespace qx::meshfile
