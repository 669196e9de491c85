#include "argument_splitter.h"

namespace qx::runner {

std::vector<std::string> splitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;  // also true for an argument that is so far only an empty quoted stretch
  bool quoted = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\\') {
      std::size_t run = 0;
      while (at + run < text.size() && text[at + run] == '\\') ++run;
      inArgument = true;
      at += run;
      if (at < text.size() && text[at] == '"') {
        current.append(run / 2, '\\');
        if (run % 2 == 1) {
          current += '"';
          ++at;
        }
        // An even run leaves the quote to act as a quote on the next turn.
      } else {
        current.append(run, '\\');
      }
      continue;
    }
    if (c == '"') {
      inArgument = true;
      if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
        current += '"';
        at += 2;
      } else {
        quoted = !quoted;
        ++at;
      }
      continue;
    }
    if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) {
        arguments.push_back(std::move(current));
        current.clear();
        inArgument = false;
      }
      ++at;
      continue;
    }
    current += c;
    inArgument = true;
    ++at;
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace qx::runner
