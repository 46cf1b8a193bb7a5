// The Win32 backend for the contract test of the seam
// (tests/platform/contract_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "win32/win32_platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include "win32/win32_text.h"

namespace veyrant::contract {

using Backends = ::testing::Types<Win32Platform>;
struct BackendName {
  template <typename Backend>
  static std::string GetName(int /*index*/) {
    return "Win32";
  }
};

// A device, which a read refuses.
inline constexpr const char* kDevice = "NUL";

// Sets a variable of this process's environment; null unsets it.
inline void SetVariable(const char* name, const char* value) {
  SetEnvironmentVariableW(win32::Widen(name).c_str(),
                          value != nullptr ? win32::Widen(value).c_str() : nullptr);
}

}  // namespace veyrant::contract
