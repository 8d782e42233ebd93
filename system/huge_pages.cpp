// Blocks of huge pages, mapped a huge page longer than asked so that an aligned block fits,
// with the unaligned head and the tail beyond the block given back at once.
#include "system/huge_pages.h"

#include <sys/mman.h>

#include <cassert>
#include <cstdint>

namespace {

// A mapping's length: whole huge pages, so that both ends of every mapping lie on a page.
std::size_t mapped_length(std::size_t bytes) {
  return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

}  // namespace

void* huge_pages_map(std::size_t bytes) {
  // A length whose rounding, or the page more mapped to align it, would wrap cannot be had.
  if (bytes > SIZE_MAX - 2 * kHugePageBytes) return nullptr;
  const std::size_t length = mapped_length(bytes);
  void* mapped = mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t head = aligned - start;
  if (head != 0) munmap(mapped, head);
  munmap(reinterpret_cast<void*>(aligned + length), kHugePageBytes - head);
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void huge_pages_unmap(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  [[maybe_unused]] const int unmapped = munmap(block, mapped_length(bytes));
  assert(unmapped == 0 && "a block of huge pages goes back whole");
}
