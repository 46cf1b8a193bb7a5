// Libraries that only some operations need are opened when first asked, so a
// report that never reaches them does not pay for loading them.
#pragma once

#include <dlfcn.h>

#include <cstring>

namespace veyrant::posix {

class DynamicLibrary {
public:
  // Never closed: the process keeps what it has loaded.
  explicit DynamicLibrary(const char* soname) : handle_(dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {}

  bool Loaded() const { return handle_ != nullptr; }

  // Binds one function; false when the library or the name is missing.
  template <typename F>
  bool Bind(const char* name, F*& slot) const {
    slot = nullptr;
    if (handle_ == nullptr) return false;
    void* address = dlsym(handle_, name);
    if (address == nullptr) return false;
    std::memcpy(&slot, &address, sizeof slot);  // object to function pointer
    return true;
  }

private:
  void* handle_;
};

}  // namespace veyrant::posix
