// The reference parse: the same rules as scan_deck_count, written over a whole string.
#include "fuzz/read_count_check.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>

#include "programs/card-game/deck_count.h"

namespace {

struct Parse {
  std::int64_t value;
  long consumed;  // characters read and not put back
};

std::int64_t number(std::string_view digits) {
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// Finds the sign and the run of digits first, then judges the run as a whole: up to ten
// significant digits within the range are the value; otherwise the magnitude saturates, and
// reading ends with the shortest run of digits that is out of range.
Parse reference_parse(std::string_view text) {
  const std::size_t sign = std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size());
  const bool has_sign = sign < text.size() && (text[sign] == '+' || text[sign] == '-');
  const std::size_t first = sign + (has_sign ? 1 : 0);
  const std::size_t end = std::min(text.find_first_not_of("0123456789", first), text.size());
  const std::size_t significant = std::min(text.find_first_not_of('0', first), end);

  std::string_view digits = text.substr(significant, end - significant);
  std::int64_t magnitude = digits.size() <= 10 ? number(digits) : kCountSaturation + 1;
  std::size_t consumed = end;
  if (magnitude > kCountSaturation) {
    const bool ten_are_too_many = number(digits.substr(0, 10)) > kCountSaturation;
    consumed = significant + (ten_are_too_many ? 10 : 11);
    magnitude = kCountSaturation;
  }
  const bool negative = has_sign && text[sign] == '-';
  return Parse{negative ? -magnitude : magnitude, static_cast<long>(consumed)};
}

}  // namespace

std::string read_count_mismatch(std::string_view input) {
  std::string buffer(input);
  // fmemopen refuses an empty buffer, so empty input reads from an empty file.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(
      buffer.empty() ? std::tmpfile() : fmemopen(buffer.data(), buffer.size(), "r"), &std::fclose);
  if (!in) return "cannot open the input as a stream";

  const std::int64_t value = scan_deck_count(in.get());
  const long consumed = std::ftell(in.get());
  const Parse expected = reference_parse(input);
  if (value == expected.value && consumed == expected.consumed) return "";
  std::ostringstream message;
  message << "scan_deck_count gave " << value << " after " << consumed << " characters; expected "
          << expected.value << " after " << expected.consumed;
  return message.str();
}
