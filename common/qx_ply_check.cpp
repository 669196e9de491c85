#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "qx_mesh_file_check.h"
#include "qx_text_words.h"

namespace qx::meshfile {

namespace {

using detail::parseInteger;

// VTK's PLY reader takes text lines through a 4096-byte buffer and splits longer ones; stay well
// inside it so every line it sees is the line checked here.
constexpr std::size_t kMaxLineLength = 4000;

std::optional<PlyScalarType> scalarTypeNamed(std::string_view name) {
  struct Entry {
    const char* name;
    PlyScalarType type;
  };
  static const Entry kTypes[] = {
      {"char", {1, true, true}},     {"int8", {1, true, true}},      {"uchar", {1, true, false}},
      {"uint8", {1, true, false}},   {"short", {2, true, true}},     {"int16", {2, true, true}},
      {"ushort", {2, true, false}},  {"uint16", {2, true, false}},   {"int", {4, true, true}},
      {"int32", {4, true, true}},    {"uint", {4, true, false}},     {"uint32", {4, true, false}},
      {"float", {4, false, true}},   {"float32", {4, false, true}},  {"double", {8, false, true}},
      {"float64", {8, false, true}},
  };
  for (const Entry& entry : kTypes)
    if (name == entry.name) return entry.type;
  return std::nullopt;
}

// Largest value an integer type holds; list counts beyond it cannot be what the writer meant.
std::int64_t maximumOf(const PlyScalarType& type) {
  const int bits = 8 * type.size - (type.isSigned ? 1 : 0);
  return (std::int64_t{1} << bits) - 1;
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSeparator(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isSeparator(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Lines of the text parts, each checked for length and stray control bytes.
class LineCursor {
 public:
  LineCursor(std::string_view bytes, std::size_t start) : bytes_(bytes), position_(start) {}

  // Every line, the last one too, must end in '\n': VTK's reader fails on a final line without one.
  std::optional<std::string_view> next() {
    const std::size_t end = bytes_.find('\n', position_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = bytes_.substr(position_, end - position_);
    position_ = end + 1;
    if (line.size() > kMaxLineLength) return std::nullopt;
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && !isSeparator(c)) || byte == 0x7f) return std::nullopt;
    }
    return line;
  }

  std::size_t position() const { return position_; }

 private:
  std::string_view bytes_;
  std::size_t position_;
};

// Which elements a reader takes as points and as faces.
struct ElementRoles {
  PlyReader reader;

  bool holdsPoints(std::string_view name) const {
    return name == "vertex" || (reader == PlyReader::Cgal && name == "vertices");
  }
  bool holdsFaces(std::string_view name) const {
    return name == "face" || (reader == PlyReader::Cgal && name == "faces");
  }
};

// The readers take these as point ids: they must be whole numbers in a list.
bool markVertexIndexLists(PlyHeader& header, const ElementRoles& roles) {
  for (PlyElement& element : header.elements) {
    if (!roles.holdsFaces(element.name)) continue;
    for (PlyProperty& property : element.properties) {
      if (property.name != "vertex_indices" && property.name != "vertex_index") continue;
      if (!property.isList || !property.item.integer) return false;
      property.holdsVertexIndices = true;
    }
  }
  return true;
}

// Rule shared by both encodings for one list of vertex indices.
bool isFaceIndexCount(std::int64_t count) { return count >= 3; }
bool isVertexIndex(std::int64_t index, std::int64_t vertexCount) { return index >= 0 && index < vertexCount; }

class BinaryBody {
 public:
  BinaryBody(std::string_view bytes, std::size_t start, bool bigEndian)
      : bytes_(bytes), position_(start), bigEndian_(bigEndian) {}

  bool skip(std::int64_t byteCount) {
    if (byteCount < 0 || static_cast<std::uint64_t>(byteCount) > bytes_.size() - position_) return false;
    position_ += static_cast<std::size_t>(byteCount);
    return true;
  }

  std::optional<std::int64_t> readInteger(const PlyScalarType& type) {
    if (static_cast<std::size_t>(type.size) > bytes_.size() - position_) return std::nullopt;
    std::uint64_t raw = 0;
    for (int k = 0; k < type.size; ++k) {
      const auto byte = static_cast<unsigned char>(bytes_[position_ + (bigEndian_ ? k : type.size - 1 - k)]);
      raw = (raw << 8) | byte;
    }
    position_ += static_cast<std::size_t>(type.size);
    const int bits = 8 * type.size;
    if (type.isSigned && (raw >> (bits - 1)) != 0) return static_cast<std::int64_t>(raw) - (std::int64_t{1} << bits);
    return static_cast<std::int64_t>(raw);
  }

 private:
  std::string_view bytes_;
  std::size_t position_;
  bool bigEndian_;
};

bool checkBinaryBody(std::string_view bytes, const PlyHeader& header, std::int64_t vertexCount) {
  BinaryBody body(bytes, header.bodyStart, header.format == PlyFormat::BinaryBigEndian);
  for (const PlyElement& element : header.elements) {
    for (std::int64_t instance = 0; instance < element.count; ++instance) {
      for (const PlyProperty& property : element.properties) {
        if (!property.isList) {
          if (!body.skip(property.item.size)) return false;
          continue;
        }
        const auto count = body.readInteger(property.count);
        if (!count || *count < 0) return false;
        if (!property.holdsVertexIndices) {
          if (!body.skip(*count * property.item.size)) return false;
          continue;
        }
        if (!isFaceIndexCount(*count)) return false;
        for (std::int64_t k = 0; k < *count; ++k) {
          const auto index = body.readInteger(property.item);
          if (!index || !isVertexIndex(*index, vertexCount)) return false;
        }
      }
    }
  }
  return true;
}

bool checkAsciiBody(std::string_view bytes, const PlyHeader& header, std::int64_t vertexCount) {
  LineCursor lines(bytes, header.bodyStart);
  for (const PlyElement& element : header.elements) {
    for (std::int64_t instance = 0; instance < element.count; ++instance) {
      // One instance a line, exactly as many words as its properties take.
      const auto line = lines.next();
      if (!line) return false;
      const auto words = splitWords(*line);
      std::size_t next = 0;
      for (const PlyProperty& property : element.properties) {
        if (next >= words.size()) return false;
        if (!property.isList) {
          ++next;
          continue;
        }
        const auto count = parseInteger(words[next++]);
        if (!count || *count < 0 || *count > maximumOf(property.count)) return false;
        if (static_cast<std::uint64_t>(*count) > words.size() - next) return false;
        if (property.holdsVertexIndices) {
          if (!isFaceIndexCount(*count)) return false;
          for (std::int64_t k = 0; k < *count; ++k) {
            const auto index = parseInteger(words[next + static_cast<std::size_t>(k)]);
            if (!index || !isVertexIndex(*index, vertexCount)) return false;
          }
        }
        next += static_cast<std::size_t>(*count);
      }
      if (next != words.size()) return false;
    }
  }
  return true;
}

const PlyProperty* propertyNamed(const PlyElement& element, std::string_view name) {
  for (const PlyProperty& property : element.properties)
    if (property.name == name) return &property;
  return nullptr;
}

bool hasScalar(const PlyElement& element, std::string_view name) {
  const PlyProperty* property = propertyNamed(element, name);
  return property && !property->isList;
}

// In ASCII files VTK's reader mishandles lists on vertices and faces that it does not take itself
// (it takes one list of vertex indices and the faces' texture coordinates).
bool hasOnlyListsVtkTakes(const PlyElement& element) {
  int indexLists = 0;
  for (const PlyProperty& property : element.properties) {
    if (property.holdsVertexIndices && ++indexLists > 1) return false;
    if (property.isList && !property.holdsVertexIndices && !(element.name == "face" && property.name == "texcoord"))
      return false;
  }
  return true;
}

// What VTK's reader assumes without checking: a "vertex" element with x, y and z; elements that hold
// instances in the order vertex, face, then any others; a face element that lists vertex indices.
bool meetsVtkLayout(const PlyHeader& header) {
  bool haveVertex = false;
  std::vector<std::string_view> filled;
  for (const PlyElement& element : header.elements) {
    const bool readByTheReader = element.name == "vertex" || element.name == "face";
    if (readByTheReader && header.format == PlyFormat::Ascii && !hasOnlyListsVtkTakes(element)) return false;
    if (element.name == "vertex") {
      if (!hasScalar(element, "x") || !hasScalar(element, "y") || !hasScalar(element, "z")) return false;
      haveVertex = true;
    }
    if (element.name == "face") {
      bool listsIndices = false;
      for (const PlyProperty& property : element.properties) listsIndices = listsIndices || property.holdsVertexIndices;
      if (!listsIndices) return false;
    }
    if (element.count > 0) filled.push_back(element.name);
  }
  if (!haveVertex) return false;
  if (!filled.empty() && filled[0] != "vertex") return false;
  for (std::size_t i = 1; i < filled.size(); ++i)
    if (filled[i] == "face" && i != 1) return false;
  return true;
}

bool isFloatingScalar(const PlyProperty* property) {
  return property && !property->isList && !property->item.integer;
}

bool isByteScalar(const PlyProperty& property) {
  return !property.isList && property.item.integer && !property.item.isSigned && property.item.size == 1;
}

// What CGAL's reader assumes without checking: it takes coordinates as float or double, colours as
// unsigned bytes and the "halfedge" element's ids as unsigned integers, and dereferences a null
// pointer when a property of one of those names has another type.
bool meetsCgalLayout(const PlyHeader& header, const ElementRoles& roles) {
  for (const PlyElement& element : header.elements) {
    if (element.name == "halfedge" && element.count > 0) return false;
    const bool points = roles.holdsPoints(element.name);
    if (!points && !roles.holdsFaces(element.name)) continue;
    if (points && !(isFloatingScalar(propertyNamed(element, "x")) && isFloatingScalar(propertyNamed(element, "y")) &&
                    isFloatingScalar(propertyNamed(element, "z"))))
      return false;
    for (const PlyProperty& property : element.properties) {
      const bool colour = property.name == "red" || property.name == "green" || property.name == "blue" ||
                          property.name == "r" || property.name == "g" || property.name == "b";
      if (colour && !isByteScalar(property)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<PlyHeader> parsePlyHeader(std::string_view bytes) {
  LineCursor lines(bytes, 0);
  auto first = lines.next();
  if (!first || splitWords(*first) != std::vector<std::string_view>{"ply"}) return std::nullopt;

  PlyHeader header;
  bool haveFormat = false;
  while (auto line = lines.next()) {
    const auto words = splitWords(*line);
    if (words.empty()) return std::nullopt;
    const std::string_view keyword = words[0];
    if (keyword == "comment" || keyword == "obj_info") continue;
    if (keyword == "end_header") {
      if (!haveFormat || words.size() != 1) return std::nullopt;
      header.bodyStart = lines.position();
      return header;
    }
    if (keyword == "format") {
      if (haveFormat || words.size() != 3) return std::nullopt;
      if (words[1] == "ascii") header.format = PlyFormat::Ascii;
      else if (words[1] == "binary_little_endian") header.format = PlyFormat::BinaryLittleEndian;
      else if (words[1] == "binary_big_endian") header.format = PlyFormat::BinaryBigEndian;
      else return std::nullopt;
      haveFormat = true;
    } else if (keyword == "element") {
      if (words.size() != 3) return std::nullopt;
      const auto count = parseInteger(words[2]);
      if (!count || *count < 0 || *count > INT_MAX) return std::nullopt;
      for (const PlyElement& seen : header.elements)
        if (seen.name == words[1]) return std::nullopt;
      header.elements.push_back({std::string(words[1]), *count, {}});
    } else if (keyword == "property") {
      // A property before any element crashes CGAL's reader and means nothing to VTK's.
      if (header.elements.empty()) return std::nullopt;
      PlyElement& element = header.elements.back();
      PlyProperty property;
      std::string_view name;
      if (words.size() == 5 && words[1] == "list") {
        const auto count = scalarTypeNamed(words[2]);
        const auto item = scalarTypeNamed(words[3]);
        if (!count || !item || !count->integer) return std::nullopt;
        property.isList = true;
        property.count = *count;
        property.item = *item;
        name = words[4];
      } else if (words.size() == 3) {
        const auto item = scalarTypeNamed(words[1]);
        if (!item) return std::nullopt;
        property.item = *item;
        name = words[2];
      } else {
        return std::nullopt;
      }
      property.name = std::string(name);
      property.nameOffset = static_cast<std::size_t>(name.data() - bytes.data());
      if (propertyNamed(element, property.name)) return std::nullopt;
      element.properties.push_back(property);
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // no end_header
}

bool isSafePlyFile(std::string_view bytes, PlyReader reader) {
  auto header = parsePlyHeader(bytes);
  const ElementRoles roles{reader};
  if (!header || !markVertexIndexLists(*header, roles)) return false;
  if (reader == PlyReader::Vtk ? !meetsVtkLayout(*header) : !meetsCgalLayout(*header, roles)) return false;

  std::int64_t vertexCount = 0;
  for (const PlyElement& element : header->elements) {
    // An element without properties takes no room in the body, so its count would be unbounded.
    if (element.count > 0 && element.properties.empty()) return false;
    // CGAL's reader gathers the points of every element that holds them; VTK's has only one.
    if (roles.holdsPoints(element.name)) vertexCount += element.count;
  }
  return header->format == PlyFormat::Ascii ? checkAsciiBody(bytes, *header, vertexCount)
                                            : checkBinaryBody(bytes, *header, vertexCount);
}

}  // namespace qx::meshfile
