// How much memory the process may still take, from the kernel's figures, the cgroups and the
// resource limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "system/cgroups.h"
#include "system/file_text.h"

// The limits that do not come from files.
struct ProcessLimits {
  std::uint64_t address_space;       // RLIMIT_AS; kUnlimited when none is set
  std::uint64_t data;                // RLIMIT_DATA; kUnlimited when none is set
  std::uint64_t physical;            // the machine's memory; kUnlimited when unknown
  std::uint64_t reach = kUnlimited;  // what a pointer can address: 4 GiB on 32-bit
};

// The memory the process may still take: the least of the memory the kernel reports as
// available, what each of its memory cgroups and their ancestors (v1 or v2) allow beyond
// their working set, what a pointer can reach, and what the address-space and data limits allow
// beyond what is mapped. The machine's physical memory stands in when none of these can be read.
std::uint64_t memory_available(const FileReader& read, const ProcessLimits& limits);

// The same, read from this system for this process.
std::uint64_t memory_available();

// The limits that do not come from files, of this process on this machine.
ProcessLimits process_limits();

// The parts, each on a file's text.

// MemAvailable of /proc/meminfo, in bytes.
std::optional<std::uint64_t> meminfo_available(std::string_view meminfo);

// A field of /proc/self/status given in kB, such as VmSize, in bytes.
std::optional<std::uint64_t> status_bytes(std::string_view status, std::string_view field);

// Has every thread take its memory from the one heap, where each would otherwise reserve
// address space for a heap of its own (64 MiB with the GNU C library): what the threads then
// take is what they ask for. To be called before any thread starts.
void share_one_heap();

// The address space that a thread started with the default attributes takes for its stack,
// its guard page included.
std::uint64_t thread_stack_bytes();

// Whether `bytes` more can be taken now: a block of that size is asked for and given back.
// A program asks it first, for what it takes before it can check its own need, so that no
// limit on memory ends it before it can say why.
bool can_take(std::size_t bytes) noexcept;
