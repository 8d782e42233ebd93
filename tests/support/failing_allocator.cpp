#include "tests/support/failing_allocator.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

thread_local AllocationFailures armed;  // this thread's failures; none until armed
thread_local std::int64_t counted = 0;  // this thread's allocations since it was armed

// Counts one allocation of the given form; whether it is to fail.
bool should_fail(bool nothrow) {
  if (armed.nothrow_only && !nothrow) return false;
  ++counted;
  if (armed.from == 0 || counted < armed.from || (!armed.rest && counted > armed.from)) {
    return false;
  }
  if (armed.pause_first && counted == armed.from) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

void* allocate(std::size_t size) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void allocations_fail(const AllocationFailures& failures) {
  armed = failures;
  counted = 0;
}

void allocations_succeed() {
  armed.from = 0;
}

std::int64_t allocations_counted() {
  return counted;
}

Unmetered::Unmetered() : armed_(armed), counted_(counted) {
  armed.from = 0;
}

Unmetered::~Unmetered() {
  armed = armed_;
  counted = counted_;
}

// Every form takes its memory from malloc, so that one thread's can be failed and every
// delete below meets the allocation it expects, sanitizers included.
void* operator new(std::size_t size) {
  if (should_fail(false)) throw std::bad_alloc();
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
  return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return should_fail(true) ? nullptr : allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return should_fail(true) ? nullptr : allocate(size);
}

// Where both are inlined, GCC takes the free() here for a mismatch with operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

void operator delete[](void* memory) noexcept {
  std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
#pragma GCC diagnostic pop
