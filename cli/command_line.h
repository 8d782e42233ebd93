// What the two programs' command lines share: options read with getopt_long, numbers read
// off arguments, and the one style of their messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// Where an option stands in the usage lines: in brackets of its own, after " | " in the
// brackets of the option before it (one or the other), or in those brackets after it (only
// with it).
enum class Joins { apart, or_before, within_before };

// An option of a program's one table: what getopt_long reads, and what --help and the usage
// lines say of it. Its name is without the dashes; `needs` is what its value is called in
// messages ("a number"), or null for an option that takes none. Reading stops after an
// option that `stops`, such as --help, and the last usage line lists those options alone.
struct LongOption {
  const char* name;
  const char* needs;
  bool stops = false;
  char letter = 0;              // its one-letter form, as 'h' for -h, or 0 for none
  const char* value = nullptr;  // its value as --help names it, such as "N", or null
  std::string help = {};        // its text in --help, lines apart by '\n'
  unsigned forms = 1;           // the usage lines it is optional in, bit 0 the first
  unsigned leads = 0;           // the usage lines it opens, without brackets
  Joins joins = Joins::apart;   // how it stands beside the option before it
};

// Called with the index of each option given, in `options`, and its value ("" for an option
// without one); returns what is wrong with it, or a success.
using OptionHandler = std::function<Error(std::size_t option, std::string_view value)>;
// Called with each argument that is no option; returns what is wrong with it, or a success.
using OperandHandler = std::function<Error(std::string_view operand)>;

// Reads argv[1] to argv[argc - 1] with getopt_long, as GNU programs do: "--name=value" and
// "--name value", unambiguous abbreviations, and "--" ending the options. Returns the first
// thing wrong, a handler's or getopt's, such as "unrecognised argument '-x'", or a success.
Error read_options(int argc, const char* const* argv, const std::vector<LongOption>& options,
                   const OptionHandler& on_option, const OperandHandler& on_operand);

// The long options of a program's table of options, each row holding its LongOption as
// `option`, in the table's order: the indices read_options gives are the rows'.
template <typename Row, std::size_t N>
std::vector<LongOption> long_options(const Row (&rows)[N]) {
  std::vector<LongOption> options;
  for (const Row& row : rows) options.push_back(row.option);
  return options;
}

// An option's value read as a whole number from 1 to `most`, or the refusal
// "invalid WHAT 'VALUE': it must be from 1 to MOST".
Expected<std::uint64_t> count_from_argument(std::string_view value, std::uint64_t most,
                                            std::string_view what);

// The most columns a line of the usage or of --help holds: one short of a terminal's 80, so
// that none wraps.
inline constexpr std::size_t kHelpWidth = 79;

// The usage lines of `program`, the first after "Usage: ": one for each of `forms` (a bit
// each in an option's forms and leads), then one of the options that stop, such as
// "--help | --version". A line longer than kHelpWidth goes on under the program's name.
std::string usage_lines(const char* program, const std::vector<LongOption>& options,
                        unsigned forms);

// The options' lines of --help, in the table's order: each name with its one-letter form
// and its value, indented by two spaces, then its text from `column` places after the indent.
// A name that reaches the column stands on a line of its own, its text under it.
std::string options_help(const std::vector<LongOption>& options, std::size_t column);

// A line of --help: `name` indented by two spaces, then `text` from `column` places after
// the indent, or one space after a name that reaches it. A text too long for kHelpWidth goes
// on under itself, broken at spaces.
std::string help_line(std::string_view name, std::string_view text, std::size_t column);

// Bytes in whole mebibytes, rounded up: a need that reads true beside a limit that is
// rounded down.
std::uint64_t mebibytes_up(std::uint64_t bytes);

// Says on `err`, as one line naming the program, why it fails; returns the failure status, 1.
int fail(std::FILE* err, const char* program, std::string_view why);
int fail(std::FILE* err, const char* program, const Error& why);

// Says on `err` what is wrong with the command line, pointing to --help; returns 2.
int usage_failure(std::FILE* err, const char* program, std::string_view why);
int usage_failure(std::FILE* err, const char* program, const Error& why);

// Writes `text` to `out` and flushes it, as --help and --version do; returns 0, or 1 with a
// message on `err` when it cannot be written.
int print_text(std::FILE* out, std::FILE* err, const char* program, const std::string& text);

// "NAME VERSION\n", what --version prints.
std::string version_text(const char* program);
