// card-game's options.
#include "command_line.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

constexpr const char* kUsage =
    "Usage: card-game [--seed N]\n"
    "Plays a card-matching game between Player 1 and Player 2, both played by the\n"
    "computer, and prints the whole game. The number of 52-card decks to play with is\n"
    "read from standard input.\n"
    "\n"
    "  --seed N     shuffle from seed N, from 0 to 4294967295, instead of 11\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n";

GameCommand usage_error(std::string error) {
  GameCommand command;
  command.action = GameCommand::Action::usage_error;
  command.error = std::move(error);
  return command;
}

}  // namespace

std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t max) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || value > max) return std::nullopt;
  return value;
}

std::optional<std::string_view> option_value(std::string_view name, int argc,
                                             const char* const* argv, int& at) {
  const std::string_view argument = argv[at];
  if (argument == name) {
    if (at + 1 >= argc) return std::string_view{};
    return std::string_view(argv[++at]);
  }
  if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
    return argument.substr(name.size() + 1);
  }
  return std::nullopt;
}

GameCommand parse_game_command(int argc, const char* const* argv) {
  GameCommand command;
  for (int at = 1; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (argument == "--help") {
      command.action = GameCommand::Action::help;
      return command;
    }
    if (argument == "--version") {
      command.action = GameCommand::Action::version;
      return command;
    }
    if (const auto value = option_value("--seed", argc, argv, at)) {
      if (value->empty()) return usage_error("option '--seed' needs a number");
      const auto seed = parse_number(*value, std::numeric_limits<std::uint32_t>::max());
      if (!seed) {
        return usage_error("invalid seed '" + std::string(*value) +
                           "': it must be a whole number from 0 to 4294967295");
      }
      command.seed = static_cast<std::uint32_t>(*seed);
      continue;
    }
    return usage_error("unrecognised argument '" + std::string(argument) + "'");
  }
  return command;
}

int card_game_main(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
                   std::FILE* err) {
  const GameCommand command = parse_game_command(argc, argv);
  switch (command.action) {
    case GameCommand::Action::usage_error:
      std::fprintf(err, "card-game: %s; see 'card-game --help'\n", command.error.c_str());
      return 2;
    case GameCommand::Action::help:
      std::fputs(kUsage, out);
      break;
    case GameCommand::Action::version:
      std::fputs("card-game " CARD_GAME_VERSION "\n", out);
      break;
    case GameCommand::Action::play:
      return game_main(in, out, err, command.seed);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("card-game: cannot write to standard output\n", err);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
