// The choice of the x86-64 build from CPUID.
#include "shuffle/x86_cpu.h"

std::uint32_t x86_family(std::uint32_t signature) {
  const std::uint32_t base = (signature >> 8) & 0xF;
  return base == 0xF ? base + ((signature >> 20) & 0xFF) : base;
}

bool x86_build_is_faster(const X86Cpu& cpu) {
  if (!cpu.features) return false;
  // Hygon's processors are AMD's Zen 1.
  const bool amd = cpu.vendor == "AuthenticAMD" || cpu.vendor == "HygonGenuine";
  return !amd || x86_family(cpu.signature) >= 0x19;
}
