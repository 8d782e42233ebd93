// The dialogue with a person who plays.
#include "programs/card-game/human.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "cli/command_line.h"
#include "numbers/whole_number.h"

namespace {

void print_card(Card card, std::FILE* out) {
  card_print(card.suit, card.rank, out);
}

// One line of `in`, without its line break; nullopt at the end of input with nothing read.
std::optional<std::string> read_line(std::FILE* in) {
  std::string line;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (c == '\n') return line;
    line += static_cast<char>(c);
  }
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace

void skip_rest_of_line(std::FILE* in) {
  for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
  }
}

Chooser human_chooser(std::FILE* in, std::FILE* out, const Game& game, std::string& stopped) {
  return [in, out, &game, &stopped](int player, const CardPile* hand, Card top,
                                    std::int32_t matching) -> std::int32_t {
    // The deal leaves its "Top card is" line open for the first turn's text.
    std::fputs(game.turns == 0 ? "\n\n" : "\n", out);
    std::fprintf(out, "Player %d, the top card is ", player);
    print_card(top, out);
    std::fputs(". Your hand: ", out);
    const char* separator = "";
    for (const CardNode* node = node_next(hand->head); node; node = node_next(node)) {
      std::fputs(separator, out);
      print_card(node_card(node), out);
      separator = ", ";
    }
    std::fputs("\nYou can play:", out);
    std::int32_t number = 0;
    for (const Card card : pile_matches(hand, top)) {
      std::fprintf(out, " %d) ", ++number);
      print_card(card, out);
    }
    std::fputs("\n", out);
    for (;;) {
      std::fprintf(out, "Which card do you play? [1-%d, Enter for 1] ", matching);
      std::fflush(out);
      errno = 0;
      const std::optional<std::string> answer = read_line(in);
      // A person's Enter ends the line on a terminal; piped answers leave it to us.
      if (isatty(fileno(in)) != 1) std::fputs("\n", out);
      if (!answer) {
        stopped = std::ferror(in) ? std::string("cannot read the answer: ") + std::strerror(errno)
                                  : "no answer: the input ended";
        return 0;
      }
      if (answer->empty()) return 1;
      if (const auto chosen = whole_number(*answer, static_cast<std::uint64_t>(matching));
          chosen && *chosen >= 1) {
        return static_cast<std::int32_t>(*chosen);
      }
      std::fprintf(out, "'%s' is not one of the cards: answer a number from 1 to %d.\n",
                   answer->c_str(), matching);
    }
  };
}
