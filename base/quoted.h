// Text from outside (a file name, an argument, a piece of input) as a message may show it:
// quoted for a shell, as `ls` and GNU tools quote names, and cut to a bound.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `text` in single quotes, 'like this'. A control character (C0, DEL or C1), a character
// that turns the direction of text, a line or paragraph separator and a byte that is no
// part of valid UTF-8 are written outside the quotes as $'...' escapes: \n, \t and the
// other C escapes where there is one, else \ooo for each byte ('a'$'\033''[2J'). A single
// quote is '\'', or the whole is in double quotes when nothing else needs escaping
// ("it's"). The empty text is ''. At most kMostCharacters characters are shown, and at
// most kMostBytes bytes in all; what is cut is marked by "..." after the quotes. Making it
// never allocates and cannot fail, so a message can be made after memory ran out.
class Quoted {
 public:
  static constexpr std::size_t kMostCharacters = 64;
  static constexpr std::size_t kMostBytes = 100;

  explicit Quoted(std::string_view text) noexcept;

  std::string_view view() const noexcept { return {text_, size_}; }
  const char* c_str() const noexcept { return text_; }  // ended by a NUL

 private:
  std::size_t size_ = 0;
  char text_[kMostBytes + 1] = {};
};

// The same text as a string, for a message built by concatenation. (Not `quoted`, which
// would lose to std::quoted for a std::string wherever <iomanip> is seen.)
std::string quote(std::string_view text);
