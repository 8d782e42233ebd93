// The dialogue with a person who plays.
#include "programs/card-game/human.h"


#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>

#include "base/quoted.h"
#include "cli/command_line.h"
#include "numbers/whole_number.h"
#include "system/terminal.h"

namespace {

// The longest answer kept: more digits than any hand's count of cards.
constexpr std::size_t kLongestAnswer = 32;
// The longest line a person can type: what a terminal holds of one line.
constexpr std::size_t kLongestLine = 4096;

enum class Read { line, too_long, endless, ended };

// One line of `in` into `line`, without its line break or any NUL byte, which counts as
// nothing typed. A line of more than kLongestAnswer characters is read to its end but not
// kept (too_long); one that runs past kLongestLine bytes is read no further (endless).
// `ended` at the end of input with nothing read.
Read read_line(std::FILE* in, std::string& line) {
  line.clear();
  std::size_t bytes = 0;
  bool too_long = false;
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') {
    if (++bytes > kLongestLine) return Read::endless;
    if (c == '\0') continue;
    too_long = too_long || line.size() == kLongestAnswer;
    if (!too_long) line += static_cast<char>(c);
  }
  if (too_long) {
    line.clear();
    return Read::too_long;
  }
  return c == EOF && bytes == 0 ? Read::ended : Read::line;
}

}  // namespace

void skip_rest_of_line(std::FILE* in) {
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') {
  }
}

namespace {

void print_hand(const CardPile* hand, std::FILE* out) {
  const char* separator = "";
  for (const CardNode* node = node_next(hand->head); node; node = node_next(node)) {
    std::fputs(separator, out);
    card_print(node_card(node), out);
    separator = ", ";
  }
}

// Numbers the matching cards of the hand and asks which to play, until the answer is one
// of them: returns its number, or 0 with the reason in `stopped` when `in` ends or fails.
std::int32_t ask_for_card(std::FILE* in, std::FILE* out, const CardPile* hand, Card top,
                          std::int32_t matching, std::string& stopped) {
  std::fputs("\nYou can play:", out);
  std::int32_t number = 0;
  for (const Card card : pile_matches(hand, top)) {
    std::fprintf(out, " %d) ", ++number);
    card_print(card, out);
  }
  std::fputs("\n", out);
  for (;;) {
    std::fprintf(out, "Which card do you play? [1-%d, Enter for 1] ", matching);
    std::fflush(out);
    errno = 0;
    std::string answer;
    const Read read = read_line(in, answer);
    // A person's Enter ends the line on a terminal; piped answers leave it to us.
    if (!is_terminal(fileno(in))) std::fputs("\n", out);
    if (read == Read::ended || read == Read::endless) {
      stopped = read == Read::endless
                    ? "no answer: a line of more than " + std::to_string(kLongestLine) + " bytes"
                : std::ferror(in) ? std::string("cannot read the answer: ") + std::strerror(errno)
                                  : "no answer: the input ended";
      return 0;
    }
    if (read == Read::too_long) {
      std::fprintf(out,
                   "That answer is longer than %zu characters: answer a number from 1 to %d.\n",
                   kLongestAnswer, matching);
      continue;
    }
    if (answer.empty()) return 1;
    if (const auto chosen = whole_number(answer, static_cast<std::uint64_t>(matching));
        chosen && *chosen >= 1) {
      return static_cast<std::int32_t>(*chosen);
    }
    std::fprintf(out, "%s is not one of the cards: answer a number from 1 to %d.\n",
                 Quoted(answer).c_str(), matching);
  }
}

}  // namespace

Chooser human_chooser(std::FILE* in, std::FILE* out, const Game& game, std::string& stopped) {
  return [in, out, &game, &stopped](int player, const CardPile* hand, Card top,
                                    std::int32_t matching) -> std::int32_t {
    // The deal leaves its "Top card is" line open for the first turn's text.
    std::fputs(game.turns == 0 ? "\n\n" : "\n", out);
    std::fprintf(out, "Player %d, the top card is ", player);
    card_print(top, out);
    std::fputs(". Your hand: ", out);
    print_hand(hand, out);
    return ask_for_card(in, out, hand, top, matching, stopped);
  };
}

Chooser closed_table_chooser(std::FILE* in, std::FILE* out, const Game& game,
                             std::string& stopped) {
  return [in, out, &game, &stopped](int player, const CardPile* hand, Card top,
                                    std::int32_t matching) -> std::int32_t {
    if (matching == 1) {
      std::fputs("Your only match: ", out);
      for (const Card card : pile_matches(hand, top)) card_print(card, out);
      std::fputs("\n", out);
      return 1;
    }
    std::fputs("\nThe top card is ", out);
    card_print(top, out);
    std::fprintf(out,
                 ". The stock holds %d; Player %d holds %d.\nYour hand: ", pile_count(game.stock),
                 3 - player, pile_count(game_hand(3 - player, game)));
    print_hand(hand, out);
    return ask_for_card(in, out, hand, top, matching, stopped);
  };
}

std::int32_t Person::choose(const SeatView& seat) {
  const auto matches =
      static_cast<std::int32_t>(std::ranges::distance(pile_matches(seat.hand(), seat.top())));
  return chooser_ ? chooser_(seat.seat(), seat.hand(), seat.top(), matches) : 0;
}

GameStatus play_at_closed_table(int person, Game& game, std::FILE* out) {
  std::fputs("\nTop card is ", out);
  card_print(game.top, out);
  std::fputs("\nYour hand: ", out);
  print_hand(game_hand(person, game), out);
  std::fputs("\n", out);
  const GameStatus status =
      game_play_told(game, [out, person](const TurnDone& turn, const Game& now) {
        const CardPile* hand = game_hand(turn.player, now);
        if (turn.player == person) {
          std::fputs(turn.played ? "You play " : "You take ", out);
          card_print(turn.card, out);
          if (!turn.played) {
            std::fputs("\nYour hand: ", out);
            print_hand(hand, out);
          }
        } else if (turn.played) {
          std::fprintf(out, "Player %d plays ", turn.player);
          card_print(turn.card, out);
        } else {
          std::fprintf(out, "Player %d takes a card and holds %d", turn.player, pile_count(hand));
        }
        std::fputs("\n", out);
        if (turn.reshuffled) std::fputs("The played cards are shuffled back into the stock\n", out);
      });
  if (status != GameStatus::over) return status;
  const int winner = game_winner(game);
  if (winner == person) {
    std::fputs("\nYou won\n\n", out);
  } else if (winner != 0) {
    std::fprintf(out, "\nPlayer %d won\n\n", winner);
  } else {
    std::fputs("\nThe game is a draw\n\n", out);
  }
  return status;
}
