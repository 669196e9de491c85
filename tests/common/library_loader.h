#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace qx::test {

// Loads a shared library by file name and binds exports by their plain names, as the host does.
// A missing or mangled export makes bind() throw, which fails the test that asked for it.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& fileName)
      : handle_(dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error("dlopen failed: " + lastError());
  }

  template <typename Function>
  Function* bind(const char* exportName) const {
    dlerror();
    void* symbol = dlsym(handle_, exportName);
    if (!symbol) throw std::runtime_error(std::string("missing export ") + exportName + ": " + lastError());
    return reinterpret_cast<Function*>(symbol);
  }

 private:
  static std::string lastError() {
    const char* message = dlerror();
    return message ? message : "unknown error";
  }

  // Never closed: the host keeps its plug-ins loaded for the life of the process, and loading the
  // same file again returns the same handle.
  void* handle_;
};

}  // namespace qx::test
