// Which shuffle build an x86-64 processor should run, decided from what CPUID tells of it.
// Plain logic, compiled for every processor, so that its cases can be tested anywhere.
#pragma once

#include <cstdint>
#include <string_view>

struct X86Cpu {
  std::string_view vendor;  // the 12 characters of CPUID leaf 0, such as "GenuineIntel"
  std::uint32_t signature;  // EAX of CPUID leaf 1: stepping, model and family
  bool features;            // AVX2, BMI1, BMI2 and POPCNT, all usable
};

// The family that CPUID leaf 1 gives: the base family, plus the extended one when the base
// is 0xF.
std::uint32_t x86_family(std::uint32_t signature);

// Whether the x86-64 build is faster here than the portable one: it needs the features, and
// its bit search uses PDEP, which AMD processors before Zen 3 (family 0x19) run in
// microcode at many times the cost of the portable search.
bool x86_build_is_faster(const X86Cpu& cpu);
