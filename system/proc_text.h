// Reading the kernel's text files: their lines, words and lists; numbers/whole_number.h reads
// their numbers.
#pragma once

#include <string_view>
#include <vector>

// `text` without the blanks and line breaks around it.
std::string_view trimmed(std::string_view text);

// The lines of `text`, each without its line break.
std::vector<std::string_view> lines_of(std::string_view text);

// The blank-separated words of `line`.
std::vector<std::string_view> words_of(std::string_view line);

// Whether the comma-separated `list` holds `item`.
bool has_item(std::string_view list, std::string_view item);
