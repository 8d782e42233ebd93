// The command lines' shared reading and messages.
#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/quoted.h"
#include "numbers/whole_number.h"

namespace {

// What getopt_long's ':' means for the argument `given`: an option that needs a value was
// given none.
std::string missing_value(const std::string& given, const std::vector<LongOption>& options) {
  const std::string name = given.substr(0, given.find('='));
  for (const LongOption& known : options) {
    if (name.size() > 2 && std::string_view(known.name).starts_with(name.substr(2)) &&
        known.needs) {
      return "option '--" + std::string(known.name) + "' needs " + known.needs;
    }
  }
  return "option " + quote(name) + " needs a value";
}

// What getopt_long's '?' means for the argument `given`: an abbreviation that fits several
// options, or an option that takes no value given one, or no option at all.
std::string not_understood(const std::string& given, const std::vector<LongOption>& options) {
  const std::string name = given.substr(0, given.find('='));
  std::vector<std::string> fits;
  for (const LongOption& known : options) {
    if (name.size() > 2 && name.starts_with("--") &&
        std::string_view(known.name).starts_with(name.substr(2))) {
      fits.push_back(std::string("--") + known.name);
    }
  }
  if (fits.size() > 1) return "option " + quote(name) + " is ambiguous";
  if (fits.size() == 1 && given.find('=') != std::string::npos) {
    return "option '" + fits.front() + "' takes no value";
  }
  return "unrecognised argument " + quote(given);
}

}  // namespace

namespace {

constexpr int kFirstValue = 256;  // getopt_long's value of the first long option

// The index of the first argument from `from` on that getopt_long reads as an option: one
// that starts with '-' and has more after it.
int next_option_like(const std::vector<char*>& arguments, int from) {
  int at = from;
  while (arguments[static_cast<std::size_t>(at)] != nullptr &&
         (arguments[static_cast<std::size_t>(at)][0] != '-' ||
          arguments[static_cast<std::size_t>(at)][1] == '\0')) {
    ++at;
  }
  return arguments[static_cast<std::size_t>(at)] != nullptr ? at : from;
}

}  // namespace

Error read_options(int argc, const char* const* argv, const std::vector<LongOption>& options,
                   const OptionHandler& on_option, const OperandHandler& on_operand) {
  std::vector<option> table;
  // Each option gets a value of its own: getopt_long takes an abbreviation of several
  // options that look alike (the same value, the same argument) for the first of them.
  // The values start past every character, so that optopt tells a short option apart.
  for (std::size_t at = 0; at < options.size(); ++at) {
    table.push_back({options[at].name, options[at].needs ? required_argument : no_argument, nullptr,
                     kFirstValue + static_cast<int>(at)});
  }
  table.push_back({nullptr, 0, nullptr, 0});
  std::string letters = ":";  // the one-letter forms, none of which takes a value
  for (const LongOption& known : options) {
    if (known.letter) letters += known.letter;
  }
  // getopt_long moves the operands behind the options, so it works on a copy of argv.
  std::vector<char*> arguments;
  for (int at = 0; at < argc; ++at) arguments.push_back(const_cast<char*>(argv[at]));
  arguments.push_back(nullptr);

  opterr = 0;  // its messages are ours to write
  optind = 0;  // starts afresh, so that a process may read more than one command line
  for (;;) {
    int index = -1;
    const int from = std::max(optind, 1);
    const int found = getopt_long(argc, arguments.data(), letters.c_str(), table.data(), &index);
    if (found == -1) break;
    std::string given = arguments[static_cast<std::size_t>(optind) - 1];
    if (found == '?' && optopt > 0 && optopt < kFirstValue) {
      // No short option is known, so getopt_long stopped at the first letter of the next
      // argument that looks like one, and stays on it while letters follow.
      given = arguments[static_cast<std::size_t>(next_option_like(arguments, from))];
    }
    if (found == ':') return Error(missing_value(given, options));
    if (found == '?') return Error(not_understood(given, options));
    if (found < kFirstValue) {
      for (std::size_t at = 0; at < options.size(); ++at) {
        if (options[at].letter == found) index = static_cast<int>(at);
      }
    }
    const auto option_index = static_cast<std::size_t>(index);
    const char* value = optarg ? optarg : "";
    if (options[option_index].needs && *value == '\0') {
      return Error::formatted("option '--%s' needs %s", options[option_index].name,
                              options[option_index].needs);
    }
    if (Error why = on_option(option_index, value)) return why;
    if (options[option_index].stops) return Error::success();
  }
  for (int at = optind; at < argc; ++at) {
    if (Error why = on_operand(arguments[static_cast<std::size_t>(at)])) return why;
  }
  return Error::success();
}

Expected<std::uint64_t> count_from_argument(std::string_view value, std::uint64_t most,
                                            std::string_view what) {
  const auto number = whole_number(value, most);
  if (!number || *number == 0) {
    std::string why = "invalid ";
    why.append(what).append(" ").append(quote(value));
    return Error(why.append(": it must be from 1 to ").append(std::to_string(most)));
  }
  return *number;
}

namespace {

// The option as the usage lines and --help name it: "--name VALUE".
std::string option_with_value(const LongOption& option) {
  std::string text = std::string("--") + option.name;
  if (option.value) text.append(" ").append(option.value);
  return text;
}

// The items of one usage line: the options that open it, then the others in brackets,
// joined as their rows say.
std::vector<std::string> usage_items(const std::vector<LongOption>& options, unsigned form) {
  std::vector<std::string> items;
  for (const LongOption& option : options) {
    if (option.leads & form) items.push_back(option_with_value(option));
  }
  const std::size_t leading = items.size();
  std::vector<std::size_t> open;  // the brackets of each bracketed item left to close
  for (const LongOption& option : options) {
    if (!(option.forms & form) || option.stops) continue;
    if (option.joins == Joins::apart || open.empty()) {
      // Appended, as below: GCC 12 warns wrongly of "[" + string.
      items.emplace_back("[").append(option_with_value(option));
      open.push_back(1);
    } else if (option.joins == Joins::or_before) {
      items.back().append(" | ").append(option_with_value(option));
    } else {
      items.back().append(" [").append(option_with_value(option));
      ++open.back();
    }
  }
  for (std::size_t at = 0; at < open.size(); ++at) items[leading + at].append(open[at], ']');
  return items;
}

}  // namespace

std::string usage_lines(const char* program, const std::vector<LongOption>& options,
                        unsigned forms) {
  const std::string indent(std::string_view("Usage: ").size() + std::strlen(program) + 1, ' ');
  std::string text;
  const auto add_line = [&](const std::vector<std::string>& items) {
    std::string line = (text.empty() ? "Usage: " : "       ") + std::string(program);
    for (const std::string& item : items) {
      if (line.size() + 1 + item.size() > kHelpWidth && line.size() > indent.size()) {
        text += line + "\n";
        line = indent.substr(0, indent.size() - 1);
      }
      line += " " + item;
    }
    text += line + "\n";
  };
  for (unsigned form = 1; form != 0 && form <= forms; form <<= 1) {
    if (forms & form) add_line(usage_items(options, form));
  }
  std::string stopping;
  for (const LongOption& option : options) {
    if (option.stops) stopping += (stopping.empty() ? "" : " | ") + option_with_value(option);
  }
  if (!stopping.empty()) add_line({stopping});
  return text;
}

std::string options_help(const std::vector<LongOption>& options, std::size_t column) {
  std::string text;
  for (const LongOption& option : options) {
    std::string name = option.letter ? std::string("-") + option.letter + ", " : std::string();
    name += option_with_value(option);
    std::string_view rest = option.help;
    if (name.size() >= column) {
      text += "  " + name + "\n";
      name.clear();
    }
    do {
      const std::string_view line = rest.substr(0, rest.find('\n'));
      text += help_line(name, line, column);
      name.clear();
      rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    } while (!rest.empty());
  }
  return text;
}

std::string help_line(std::string_view name, std::string_view text, std::size_t column) {
  std::string lines;
  std::string line = "  ";
  line.append(name).append(name.size() < column ? column - name.size() : 1, ' ');
  bool line_has_text = false;
  for (;;) {
    const std::string_view word = text.substr(0, text.find(' '));
    if (line_has_text && line.size() + 1 + word.size() > kHelpWidth) {
      lines += line + "\n";
      line.assign(column + 2, ' ');
      line_has_text = false;
    }
    if (line_has_text) line += ' ';
    line.append(word);
    line_has_text = true;
    if (word.size() == text.size()) break;
    text.remove_prefix(word.size() + 1);
  }
  return lines + line + "\n";
}

std::uint64_t mebibytes_up(std::uint64_t bytes) {
  constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;
  return bytes / kMebibyte + (bytes % kMebibyte != 0);
}

int fail(std::FILE* err, const char* program, std::string_view why) {
  std::fprintf(err, "%s: %.*s\n", program, static_cast<int>(why.size()), why.data());
  return EXIT_FAILURE;
}

int fail(std::FILE* err, const char* program, const Error& why) {
  return fail(err, program, why.message());
}

int usage_failure(std::FILE* err, const char* program, std::string_view why) {
  std::fprintf(err, "%s: %.*s; see '%s --help'\n", program, static_cast<int>(why.size()),
               why.data(), program);
  return 2;
}

int usage_failure(std::FILE* err, const char* program, const Error& why) {
  return usage_failure(err, program, why.message());
}

int print_text(std::FILE* out, std::FILE* err, const char* program, const std::string& text) {
  std::fputs(text.c_str(), out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    return fail(err, program,
                std::string("cannot write to standard output: ") + std::strerror(errno));
  }
  return EXIT_SUCCESS;
}

std::string version_text(const char* program) {
  return std::string(program) + " " CARD_GAME_VERSION "\n";
}
