// The one way a failure travels above the rules: an Error that says what went wrong, and an
// Expected<T> that holds either a value or the Error that stopped it.
#pragma once

#include <cassert>
#include <cstdarg>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

// Success, or a failure with its message in the program's words (without the program's
// name) and, where the system gave one, its errno. The message lives in the object itself,
// cut to kMostBytes, so that making, copying and returning an Error never allocates and
// cannot fail, even when memory has run out.
class [[nodiscard]] Error {
 public:
  static constexpr std::size_t kMostBytes = 240;

  // No failure: `if (Error error = f()) return error;` passes over it.
  static Error success() noexcept { return Error(); }
  // A failure saying `message`, cut to kMostBytes, with the system's `errno_value` or 0.
  explicit Error(std::string_view message, int errno_value = 0) noexcept;
  // A failure whose message printf makes of `pattern`, cut to kMostBytes.
  static Error formatted(const char* pattern, ...) noexcept __attribute__((format(printf, 1, 2)));
  // The same, with the system's `errno_value`.
  static Error formatted_errno(int errno_value, const char* pattern, ...) noexcept
      __attribute__((format(printf, 2, 3)));

  explicit operator bool() const noexcept { return failed_; }
  std::string_view message() const noexcept { return {text_, size_}; }
  const char* c_str() const noexcept { return text_; }  // the message, ended by a NUL
  int errno_value() const noexcept { return errno_; }

 private:
  Error() noexcept = default;
  // A failure whose message printf makes of `pattern` and `arguments`, cut to kMostBytes.
  static Error printed(int errno_value, const char* pattern, std::va_list arguments) noexcept
      __attribute__((format(printf, 2, 0)));
  bool failed_ = false;
  int errno_ = 0;
  std::size_t size_ = 0;
  char text_[kMostBytes + 1] = {};
};

// A value of T, or the Error that kept it from being made. Read the value only after
// checking: `if (!result) return result.error();`.
template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}   // NOLINT: implicit
  Expected(Error error) noexcept : state_(std::in_place_index<1>, error) {  // NOLINT: implicit
    assert(std::get<1>(state_) && "an Expected made of a success holds no value");
  }

  explicit operator bool() const noexcept { return state_.index() == 0; }
  bool has_value() const noexcept { return state_.index() == 0; }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The Error; a success when the Expected holds a value.
  Error error() const noexcept { return has_value() ? Error::success() : std::get<1>(state_); }

 private:
  T& value() {
    assert(has_value() && "the value of an Expected that holds an Error");
    return std::get<0>(state_);
  }
  const T& value() const {
    assert(has_value() && "the value of an Expected that holds an Error");
    return std::get<0>(state_);
  }

  std::variant<T, Error> state_;
};
