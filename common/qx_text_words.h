#pragma once

// Words and numbers of the text mesh formats, as the mesh file checks read them.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace qx::meshfile::detail {

// A whole word that std::from_chars reads as a T, with an optional leading '+' (which it does not
// take itself).
template <typename T>
std::optional<T> parseWhole(std::string_view word) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  if (word.empty() || word[0] == '+') return std::nullopt;
  T value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// A whole word that is a decimal integer with an optional sign; nothing else counts.
inline std::optional<std::int64_t> parseInteger(std::string_view word) { return parseWhole<std::int64_t>(word); }

// A whole word that is a finite decimal number with an optional sign, written only with digits,
// '.', 'e', 'E' and signs (no "inf", "nan" or hexadecimal forms, which the stream readers of the
// dependencies do not take as numbers).
inline std::optional<double> parseDecimal(std::string_view word) {
  for (char c : word) {
    const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    if (!allowed) return std::nullopt;
  }
  return parseWhole<double>(word);
}

}  // namespace qx::meshfile::detail
