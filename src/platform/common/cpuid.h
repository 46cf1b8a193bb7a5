// What an x86 processor says of itself through CPUID, for both backends: the
// hypervisor it runs under and its virtualization extensions. Elsewhere there
// is no CPUID, and every answer is "not told".
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define VEYRANT_HAS_CPUID 1
#else
#define VEYRANT_HAS_CPUID 0
#endif

namespace veyrant::cpuid {

struct Registers {
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
};

// A leaf, when the processor has it: the basic leaves up to leaf 0's
// highest, the extended ones up to 0x80000000's.
inline std::optional<Registers> Leaf(uint32_t leaf) {
#if VEYRANT_HAS_CPUID
  // __get_cpuid checks the leaf against the highest of its range (and, on
  // i386, that there is a CPUID at all).
  Registers r;
  if (__get_cpuid(leaf, &r.eax, &r.ebx, &r.ecx, &r.edx) == 0) return std::nullopt;
  return r;
#else
  (void)leaf;
  return std::nullopt;
#endif
}

// The hypervisor leaves (0x40000000 on) lie outside both ranges: they are
// there only when leaf 1 says a hypervisor is present.
inline Registers HypervisorLeaf(uint32_t leaf) {
  Registers r;
#if VEYRANT_HAS_CPUID
  __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
#else
  (void)leaf;
#endif
  return r;
}

inline std::string Text(std::initializer_list<uint32_t> words) {
  std::string text;
  for (const uint32_t word : words) {
    char bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    text.append(bytes, sizeof bytes);
  }
  return text;
}

// "GenuineIntel", "AuthenticAMD"; empty without CPUID.
inline std::string Vendor() {
  const auto leaf = Leaf(0);
  return leaf ? Text({leaf->ebx, leaf->edx, leaf->ecx}) : std::string();
}

// The 48-byte brand string, as stored (padded with blanks or NULs).
inline std::string Brand() {
  std::string brand;
  for (uint32_t leaf = 0x80000002; leaf <= 0x80000004; ++leaf) {
    const auto r = Leaf(leaf);
    if (!r) return {};
    brand += Text({r->eax, r->ebx, r->ecx, r->edx});
  }
  return brand.substr(0, brand.find('\0'));
}

// Intel's VMX (leaf 1, ECX bit 5) and AMD's SVM (leaf 0x80000001, ECX bit 2).
inline bool HasVmx() {
  const auto r = Leaf(1);
  return r && (r->ecx & (1u << 5)) != 0;
}
inline bool HasSvm() {
  const auto r = Leaf(0x80000001);
  return r && (r->ecx & (1u << 2)) != 0;
}

struct Hypervisor {
  std::string signature;  // the 12 bytes of leaf 0x40000000: "KVMKVMKVM\0\0\0"
  // Hyper-V's root partition, the Windows that hosts the others (Windows
  // with virtualization-based security on runs there): the machine itself.
  bool rootPartition = false;
};

// The hypervisor the processor says it runs under (leaf 1, ECX bit 31);
// nothing on bare metal and where there is no CPUID.
inline std::optional<Hypervisor> PresentHypervisor() {
  const auto basic = Leaf(1);
  if (!basic || (basic->ecx & (1u << 31)) == 0) return std::nullopt;
  const Registers top = HypervisorLeaf(0x40000000);
  Hypervisor h;
  h.signature = Text({top.ebx, top.ecx, top.edx});
  // Leaf 0x40000003 EBX bit 0: the partition may create partitions.
  if (h.signature == "Microsoft Hv" && top.eax >= 0x40000003)
    h.rootPartition = (HypervisorLeaf(0x40000003).ebx & 1u) != 0;
  return h;
}

}  // namespace veyrant::cpuid
