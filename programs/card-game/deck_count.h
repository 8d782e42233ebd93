// Reading the number of decks that the player types.
#pragma once

#include <cstdint>
#include <cstdio>

// A magnitude past this is reported as this, and reading stops there.
inline constexpr std::int64_t kCountSaturation = std::int64_t{1} << 31;

// Reads a decimal integer as scanf's "%d" does: skips leading white space, takes one
// optional sign and the digits after it, and puts back the character that ends them. It
// reads no further than the number needs, and never waits for more once the result is
// known. Gives 0 when there is no number; a magnitude beyond kCountSaturation reads as
// kCountSaturation with its sign.
std::int64_t scan_deck_count(std::FILE* in);
