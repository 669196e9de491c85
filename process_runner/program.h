#pragma once

namespace qx::runner {

// Starts other programs for the host. Holds no state: every call stands alone.
class Program {
 public:
  // Runs `fileName` with the arguments split from `arguments` (null or empty: none), waits for it
  // and returns what it wrote to standard output, as a malloc block of UTF-16 units ended by a
  // zero unit. A program that cannot be run yields the empty text and a line on standard error.
  static char16_t* RunProcess(const char16_t* fileName, const char16_t* arguments);

  // Runs a program file directly and without arguments, or hands any other target (a URL, a
  // document, a folder, a file whose content is not executable) to the desktop's opener. Returns
  // at once; the child is reaped when it ends.
  static void RunProcessShell(const char16_t* fileName);
};

// The empty text: a malloc block holding only the terminator, or null when even that fails.
char16_t* emptyText();

}  // namespace qx::runner
