// The dialogue with a person who plays.
#include "programs/card-game/human.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <iterator>
#include <string_view>
#include <thread>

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
// `ended` at the end of input with nothing read. `broken` says whether a line break ended it.
Read read_line(std::FILE* in, std::string& line, bool& broken) {
  line.clear();
  broken = false;
  std::size_t bytes = 0;
  bool too_long = false;
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') {
    if (++bytes > kLongestLine) return Read::endless;
    if (c == '\0') continue;
    too_long = too_long || line.size() == kLongestAnswer;
    if (!too_long) line += static_cast<char>(c);
  }
  broken = c == '\n';
  if (too_long) {
    line.clear();
    return Read::too_long;
  }
  return c == EOF && bytes == 0 ? Read::ended : Read::line;
}

// The white space of the "C" locale, whatever locale is in force.
bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// `text` without the blanks at either end.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void skip_rest_of_line(std::FILE* in) {
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') {
  }
}

namespace {

void print_cards(const CardPile* pile, std::FILE* out) {
  const char* separator = "";
  for (const CardNode* node = node_next(pile->head); node; node = node_next(node)) {
    std::fputs(separator, out);
    card_print(node_card(node), out);
    separator = ", ";
  }
}

}  // namespace

std::int32_t Person::choose(const SeatView& seat) {
  const auto matches =
      static_cast<std::int32_t>(std::ranges::distance(pile_matches(seat.hand(), seat.top())));
  return chooser_ ? chooser_(seat.seat(), seat.hand(), seat.top(), matches) : 0;
}

PersonTable::PersonTable(std::FILE* in, std::FILE* out, std::array<bool, 2> people, Table table)
    : in_(in), out_(out), people_(people), two_(people[0] && people[1]), table_(table) {}

std::string PersonTable::you(int player) const {
  return two_ ? "Player " + std::to_string(player) + ", you" : "You";
}

std::string PersonTable::your(int player) const {
  return two_ ? "Player " + std::to_string(player) + ", your" : "Your";
}

void PersonTable::print_hand_line(int player, const CardPile* hand) {
  std::fprintf(out_, "%s hand: ", your(player).c_str());
  print_cards(hand, out_);
  std::fputs("\n", out_);
  hand_shown_ = player;
}

Chooser PersonTable::chooser() {
  return [this](int player, const CardPile* hand, Card top, std::int32_t matching) {
    only_match_ = matching == 1;
    return only_match_ ? 1 : ask(player, hand, top, matching);
  };
}

std::int32_t PersonTable::ask(int player, const CardPile* hand, Card top, std::int32_t matching) {
  const std::string seat = two_ ? "Player " + std::to_string(player) + ", " : "";
  std::fprintf(out_, "\n%s%s top card is ", seat.c_str(), two_ ? "the" : "The");
  card_print(top, out_);
  std::fprintf(out_, ". The stock holds %" PRId64 "; Player %d holds %" PRId64 ".\n", stock_,
               3 - player, hand_count(3 - player));
  if (hand_shown_ != player) print_hand_line(player, hand);
  hand_shown_ = 0;
  std::fprintf(out_, "%s can play:", you(player).c_str());
  std::int32_t number = 0;
  for (const Card card : pile_matches(hand, top)) {
    std::fprintf(out_, " %d) ", ++number);
    card_print(card, out_);
  }
  std::fputs("\n", out_);
  for (;;) {
    std::fprintf(out_, "%s%s card do you play? [1-%d, Enter for 1] ", seat.c_str(),
                 two_ ? "which" : "Which", matching);
    std::fflush(out_);
    errno = 0;
    std::string line;
    bool broken = false;
    const Read read = read_line(in_, line, broken);
    // A person's Enter ends the line on a terminal; piped answers, and an end of input
    // (Ctrl-D) at a terminal, leave it to us, as a shell does.
    if (!broken || !is_terminal(fileno(in_))) std::fputs("\n", out_);
    if (read == Read::ended || read == Read::endless) {
      stopped_ = read == Read::endless
                     ? "no answer: a line of more than " + std::to_string(kLongestLine) + " bytes"
                 : std::ferror(in_) ? std::string("cannot read the answer: ") + std::strerror(errno)
                                    : "no answer: the input ended";
      return 0;
    }
    if (read == Read::too_long) {
      std::fprintf(out_,
                   "%s%s answer is longer than %zu characters: answer a number from 1 to %d.\n",
                   seat.c_str(), two_ ? "that" : "That", kLongestAnswer, matching);
      continue;
    }
    const std::string_view answer = trimmed(line);
    if (answer.empty()) return 1;
    if (const auto chosen = whole_number(answer, static_cast<std::uint64_t>(matching));
        chosen && *chosen >= 1) {
      return static_cast<std::int32_t>(*chosen);
    }
    std::fprintf(out_, "%s%s is not one of the cards: answer a number from 1 to %d.\n",
                 seat.c_str(), Quoted(answer).c_str(), matching);
  }
}

void PersonTable::tell_deal(std::int32_t decks, const Game& game) {
  // The deal takes 2 * kHandSize cards from the stock, and one for the top card.
  stock_ = std::int64_t{decks} * kCardsPerDeck - 2 * kHandSize - 1;
  played_ = 1;
  hands_ = {kHandSize, kHandSize};
  std::fputs("\nTop card is ", out_);
  card_print(game.top, out_);
  std::fputs("\n", out_);
  hand_shown_ = 0;
  for (const int player : {1, 2}) {
    if (person_at(player)) print_hand_line(player, game_hand(player, game));
  }
  if (pace_ > Pace{}) std::fflush(out_);
  told_ = std::chrono::steady_clock::now();
}

void PersonTable::tell_turn(const TurnDone& turn, const Game& game) {
  const int player = turn.player;
  if (!person_at(player) && pace_ > Pace{}) std::this_thread::sleep_until(told_ + pace_);
  std::int64_t& hand = hands_[player == 1 ? 0 : 1];
  hand_shown_ = 0;
  if (turn.played) {
    --hand;
    ++played_;
  } else {
    ++hand;
    --stock_;
  }
  if (person_at(player)) {
    std::fprintf(out_, "%s %s ", you(player).c_str(), turn.played ? "play" : "take");
    card_print(turn.card, out_);
    std::fputs(turn.played && only_match_ ? ", your only match\n" : "\n", out_);
    if (!turn.played) print_hand_line(player, game_hand(player, game));
  } else if (turn.played) {
    std::fprintf(out_, "Player %d plays ", player);
    card_print(turn.card, out_);
    std::fputs("\n", out_);
  } else {
    std::fprintf(out_, "Player %d takes a card and holds %" PRId64, player, hand);
    if (table_ == Table::open) {
      std::fputs(": ", out_);
      print_cards(game_hand(player, game), out_);
    }
    std::fputs("\n", out_);
  }
  only_match_ = false;
  if (turn.reshuffled) {
    // Every played card but the top goes back into the stock.
    stock_ += played_ - 1;
    played_ = 1;
    std::fputs("The played cards are shuffled back into the stock\n", out_);
    hand_shown_ = 0;
  }
  if (pace_ > Pace{}) std::fflush(out_);
  told_ = std::chrono::steady_clock::now();
}

void PersonTable::tell_result(const Game& game) {
  const int winner = game_winner(game);
  if (winner == 0) {
    std::fputs("\nThe game is a draw\n\n", out_);
  } else if (person_at(winner)) {
    std::fprintf(out_, "\n%s won\n\n", you(winner).c_str());
  } else {
    std::fprintf(out_, "\nPlayer %d won\n\n", winner);
  }
}

GameStatus play_with_people(std::int32_t decks, Game& game, PersonTable& table) {
  table.tell_deal(decks, game);
  const GameStatus status = game_play_told(
      game, [&table](const TurnDone& turn, const Game& now) { table.tell_turn(turn, now); });
  if (status == GameStatus::over) table.tell_result(game);
  return status;
}
