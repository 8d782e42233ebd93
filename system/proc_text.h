// Reading the kernel's text files: their lines, words, lists and numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// `text` without the blanks and line breaks around it.
std::string_view trimmed(std::string_view text);

// A whole decimal number of digits only; nullopt for anything else or past 2^64 - 1.
std::optional<std::uint64_t> whole_number(std::string_view digits);

// The lines of `text`, each without its line break.
std::vector<std::string_view> lines_of(std::string_view text);

// The blank-separated words of `line`.
std::vector<std::string_view> words_of(std::string_view line);

// Whether the comma-separated `list` holds `item`.
bool has_item(std::string_view list, std::string_view item);
