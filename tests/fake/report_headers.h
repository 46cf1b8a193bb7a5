// The fourteen section headers in their order, written out here once for
// every test, apart from the code that writes them.
#pragma once

#include <array>
#include <string_view>

namespace veyrant::testing {

constexpr std::array<std::string_view, 14> kHeaders = {
    "[General]",   "[System]", "[Directories]", "[Environment]", "[Region Locale]",
    "[Resources]", "[CPU]",    "[Memory]",      "[Drives]",      "[Screen]",
    "[Sound]",     "[Ports]",  "[Network]",     "[Printers]"};

}  // namespace veyrant::testing
