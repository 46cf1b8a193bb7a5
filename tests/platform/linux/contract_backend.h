// The Linux backend for the contract test of the seam
// (tests/platform/contract_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "linux/linux_platform.h"

namespace veyrant::contract {

using Backends = ::testing::Types<LinuxPlatform>;
struct BackendName {
  template <typename Backend>
  static std::string GetName(int /*index*/) {
    return "Linux";
  }
};

// A device, which a read refuses.
inline constexpr const char* kDevice = "/dev/null";

// Sets a variable of this process's environment; null unsets it.
inline void SetVariable(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace veyrant::contract
