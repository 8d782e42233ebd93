// Reading a whole decimal number from text, the one way every folder reads one: the
// kernel's files, the summaries and the command lines.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

// The number that `digits` spell, from 0 to `most`: decimal digits only, with no sign, no
// blank and at least one digit. nullopt for anything else, or for a number above `most`.
inline std::optional<std::uint64_t> whole_number(std::string_view digits,
                                                 std::uint64_t most = UINT64_MAX) {
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (error != std::errc{} || stop != end || value > most) return std::nullopt;
  return value;
}
