// Win32 numbers only this backend gives out (the shared ones are in
// platform/win32_values.h).
#pragma once

#include <cstdint>

namespace veyrant::lx {

// The language of the invariant locale, which "C" and "POSIX" stand for.
inline constexpr uint16_t LANG_INVARIANT = 0x007F;

// EnumDisplayDevicesA
inline constexpr uint32_t DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x1;
inline constexpr uint32_t DISPLAY_DEVICE_PRIMARY_DEVICE = 0x4;

// WNetGetUserA
inline constexpr int32_t NO_ERROR = 0;
inline constexpr int32_t ERROR_MORE_DATA = 234;

// SYSTEM_INFO.dwProcessorType
inline constexpr int32_t PROCESSOR_INTEL_386 = 386;
inline constexpr int32_t PROCESSOR_INTEL_486 = 486;
inline constexpr int32_t PROCESSOR_INTEL_PENTIUM = 586;
inline constexpr int32_t PROCESSOR_INTEL_IA64 = 2200;
inline constexpr int32_t PROCESSOR_AMD_X8664 = 8664;
inline constexpr int32_t PROCESSOR_MIPS_R4000 = 4000;
inline constexpr int32_t PROCESSOR_ALPHA_21064 = 21064;
inline constexpr int32_t PROCESSOR_PPC_601 = 601;

}  // namespace veyrant::lx
