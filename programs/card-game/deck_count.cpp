// The deck count reader.
#include "programs/card-game/deck_count.h"

namespace {

// The white space of the "C" locale, whatever locale is in force.
bool is_space(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::int64_t scan_deck_count(std::FILE* in) {
  int c = std::fgetc(in);
  while (is_space(c)) c = std::fgetc(in);
  const bool negative = c == '-';
  if (c == '+' || c == '-') c = std::fgetc(in);

  std::int64_t magnitude = 0;
  while (is_digit(c)) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kCountSaturation) {
      magnitude = kCountSaturation;
      c = EOF;  // the outcome is known: leave the remaining digits unread
      break;
    }
    c = std::fgetc(in);
  }
  if (c != EOF) std::ungetc(c, in);
  return negative ? -magnitude : magnitude;
}
