#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "library_loader.h"
#include "temp_folder.h"

namespace qx::test {

using RunProcessFunction = char16_t*(const char16_t*, const char16_t*);
using RunProcessShellFunction = void(const char16_t*);

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline void writeFile(const std::string& path, const std::string& content, mode_t mode) {
  std::ofstream(path, std::ios::binary) << content;
  chmod(path.c_str(), mode);
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Test names and paths are ASCII; the runner's own conversion is what the tests check.
inline std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct FreeText {
  void operator()(char16_t* text) const { std::free(text); }
};
using Text = std::unique_ptr<char16_t, FreeText>;

// The text up to the first zero unit, as a host that reads a C string sees it.
inline std::u16string textOf(const Text& text) { return text ? std::u16string(text.get()) : u"(null)"; }

}  // namespace qx::test
