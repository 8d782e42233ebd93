// Blocks of memory in huge pages, mapped on their own: what the node pool takes its large
// blocks from. The only call of this folder that the cards make.
#pragma once

#include <cstddef>

// The size of a huge page, to which every block is aligned and rounded.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// A block of `bytes` rounded up to whole huge pages, aligned to a huge page, that the kernel
// is asked to back with transparent huge pages; null when it cannot be had.
[[nodiscard]] void* huge_pages_map(std::size_t bytes);

// Gives back a block that huge_pages_map gave for the same `bytes`; accepts null.
void huge_pages_unmap(void* block, std::size_t bytes);
