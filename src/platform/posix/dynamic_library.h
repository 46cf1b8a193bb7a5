// Libraries that only some operations need are opened when first asked, so a
// report that never reaches them does not pay for loading them.
#pragma once

#include <dlfcn.h>

#include <cstring>

// The text of a name after macro expansion: ICU renames its functions
// (uloc_getLCID is uloc_getLCID_72), and the library exports the new name.
#define VEYRANT_SYMBOL_TEXT2(name) #name
#define VEYRANT_SYMBOL_TEXT(name) VEYRANT_SYMBOL_TEXT2(name)

// A member that holds `function` of `library`, typed by the function's own
// declaration and looked up by its name: the function is named once.
// (The member's name is a declarator, which parentheses would not help.)
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VEYRANT_BOUND(member, library, function) \
  ::veyrant::posix::Bound<decltype(&(function))> member { library, VEYRANT_SYMBOL_TEXT(function) }
// NOLINTEND(bugprone-macro-parentheses)

namespace veyrant::posix {

class DynamicLibrary {
public:
  // Never closed: the process keeps what it has loaded. Not opened at all
  // when not wanted (a library that is no use without another).
  explicit DynamicLibrary(const char* soname, bool wanted = true)
      : handle_(wanted ? dlopen(soname, RTLD_LAZY | RTLD_LOCAL) : nullptr) {}

  // One function's address; null, and the library no longer complete, when
  // the library or the name is missing.
  template <typename Pointer>
  Pointer Find(const char* name) {
    Pointer slot = nullptr;
    void* address = handle_ == nullptr ? nullptr : dlsym(handle_, name);
    if (address == nullptr) {
      complete_ = false;
      return slot;
    }
    std::memcpy(&slot, &address, sizeof slot);  // object to function pointer
    return slot;
  }

  // One variable's address; null, and the library no longer complete, as
  // for a function.
  template <typename T>
  T* FindObject(const char* name) {
    void* address = handle_ == nullptr ? nullptr : dlsym(handle_, name);
    if (address == nullptr) complete_ = false;
    return static_cast<T*>(address);
  }

  // Loaded, with every function and variable asked for so far.
  bool Complete() const { return handle_ != nullptr && complete_; }

private:
  void* handle_;
  bool complete_ = true;
};

// A library function, called like the function itself.
template <typename Pointer>
class Bound {
public:
  Bound(DynamicLibrary& library, const char* name) : address_(library.Find<Pointer>(name)) {}
  operator Pointer() const { return address_; }

private:
  Pointer address_;
};

}  // namespace veyrant::posix
