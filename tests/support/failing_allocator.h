// Allocations made to fail on purpose, for the tests of what the code does when memory runs
// out. A test binary that links this replaces the global operator new: each thread counts
// its own allocations, and fails them from the one it is armed with.
#pragma once

#include <cstdint>

struct AllocationFailures {
  std::int64_t from = 0;      // the first allocation to fail, counted from 1; 0 for none
  bool rest = true;           // every allocation after it fails as well
  bool nothrow_only = false;  // only the nothrow forms, which the rules use, count and fail
  bool pause_first = false;   // the first to fail takes 200 ms first, for a race's other side
};

// Counts this thread's allocations afresh, failing them as `failures` says.
void allocations_fail(const AllocationFailures& failures);

// Lets every allocation of this thread succeed again; the count goes on.
void allocations_succeed();

// This thread's allocations counted since allocations_fail.
std::int64_t allocations_counted();

// While it lives, this thread's allocations neither count nor fail: for a test's own set-up.
class Unmetered {
 public:
  Unmetered();
  ~Unmetered();
  Unmetered(const Unmetered&) = delete;
  Unmetered& operator=(const Unmetered&) = delete;

 private:
  AllocationFailures armed_;
  std::int64_t counted_;
};
