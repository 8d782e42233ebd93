// Summaries read back as their text streams through nlohmann-json's event parser, each name
// and value checked against the layout tally_json or tournament_json writes at the byte that
// brings it, so that nothing but the summary itself is ever held.
#include "stats/tally_read.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <new>

#include "stats/tally_read_layout.h"

namespace {

// The text of a summary, a piece at a time, with the line and column of the last byte read;
// it ends early, `capped`, after kSummaryBytes, or kTournamentBytes once the layout is of a
// tournament.
class Cursor {
 public:
  Cursor(const TextSource& source, const SummaryLayout& layout)
      : source_(source), layout_(layout) {}

  // Whether a byte is there to read, fetching the next piece when this one is used up.
  bool more() {
    while (at_ == piece_.size()) {
      if (ended_) return false;
      piece_ = {};
      at_ = 0;
      ended_ = !source_(piece_) || piece_.empty();
    }
    if (read_ < (layout_.tournament() ? kTournamentBytes : kSummaryBytes)) return true;
    capped_ = ended_ = true;
    return false;
  }
  // A NUL byte, which nlohmann-json takes for the end of the text, as a control character
  // that no JSON holds unescaped either.
  char peek() {
    if (piece_[at_] != '\0') return piece_[at_];
    nul_ = true;
    return '\x01';
  }
  bool saw_nul() const { return nul_; }
  void next() {
    const bool newline = piece_[at_++] == '\n';
    ++read_;
    line_ += newline;
    column_ = newline ? 0 : column_ + 1;
  }
  bool capped() const { return capped_; }
  // The place of the last byte read, or at the end the place after it.
  std::uint64_t line() const { return line_; }
  std::uint64_t column() const { return column_ + (at_ == piece_.size() && ended_); }

 private:
  const TextSource& source_;
  const SummaryLayout& layout_;
  std::string_view piece_;
  std::size_t at_ = 0;
  std::uint64_t read_ = 0;    // bytes read in all
  std::uint64_t line_ = 1;    // of the last byte read
  std::uint64_t column_ = 0;  // of the last byte read, 1 for a line's first
  bool ended_ = false;
  bool capped_ = false;
  bool nul_ = false;
};

// The cursor as the single-pass iterator that nlohmann-json reads; the end is any iterator
// without a cursor.
class CursorIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  explicit CursorIterator(Cursor* cursor = nullptr) : cursor_(cursor) {}
  char operator*() const { return cursor_->peek(); }
  CursorIterator& operator++() {
    cursor_->next();
    return *this;
  }
  CursorIterator operator++(int) {
    CursorIterator before = *this;
    cursor_->next();
    return before;
  }
  friend bool operator==(const CursorIterator& a, const CursorIterator& b) {
    return a.at_end() == b.at_end();
  }

 private:
  bool at_end() const { return cursor_ == nullptr || !cursor_->more(); }
  Cursor* cursor_;
};

// Fills a SummaryLayout from nlohmann-json's events, and stops at the first that does not
// fit it, with the reason and the place.
class Reader : public nlohmann::json_sax<nlohmann::json> {
 public:
  Reader(SummaryLayout& layout, Cursor& cursor) : layout_(layout), cursor_(cursor) {}

  bool null() override { return fits(layout_.scalar(Scalar::other)); }
  bool boolean(bool) override { return fits(layout_.scalar(Scalar::other)); }
  bool number_integer(number_integer_t) override { return fits(layout_.scalar(Scalar::real)); }
  bool number_unsigned(number_unsigned_t value) override {
    return fits(layout_.scalar(Scalar::whole, value));
  }
  bool number_float(number_float_t, const string_t&) override {
    return fits(layout_.scalar(Scalar::real));
  }
  bool string(string_t& value) override { return fits(layout_.scalar(Scalar::text, 0, value)); }
  bool binary(binary_t&) override { return fits(layout_.scalar(Scalar::other)); }
  bool start_object(std::size_t) override { return fits(layout_.open(true)); }
  bool key(string_t& name) override { return fits(layout_.name(name)); }
  bool end_object() override { return fits(layout_.close()); }
  bool start_array(std::size_t) override { return fits(layout_.open(false)); }
  bool end_array() override { return fits(layout_.close()); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    if (cursor_.capped()) return too_long();
    if (layout_.done()) return fail(Error("there is more after the summary's end"));
    if (cursor_.saw_nul()) return fail(Error("a NUL byte"));
    return fail(syntax_reason(error.what()));
  }

  // What stopped the reading, with its place; a success when nothing did. A text cut at
  // the cap is refused even where what was read of it ends as a summary.
  const Error& error() {
    if (cursor_.capped()) too_long();
    return error_;
  }

 private:
  // nlohmann-json's reason, without its prefix, its place and the bytes it last read:
  // "... parse error at line 1, column 1: syntax error while parsing value - invalid
  // literal; last read: 'h'" gives "invalid literal".
  // A number too long for it to hold, which it would echo whole, is said in words.
  static Error syntax_reason(std::string_view what) {
    if (what.find("number overflow") != std::string_view::npos) {
      return Error("a number too large to read");
    }
    if (const auto cut = what.find("; last read"); cut != std::string_view::npos) {
      what = what.substr(0, cut);
    }
    if (const auto dash = what.find(" - "); dash != std::string_view::npos) {
      return Error(what.substr(dash + 3));
    }
    if (const auto colon = what.rfind(": "); colon != std::string_view::npos) {
      return Error(what.substr(colon + 2));
    }
    return Error(what);
  }

  bool too_long() {
    return fail(Error::formatted(
        "it is longer than %llu MiB, the most a %s may be",
        static_cast<unsigned long long>((layout_.tournament() ? kTournamentBytes : kSummaryBytes) >>
                                        20),
        layout_.tournament() ? "tournament" : "summary"));
  }
  bool fits(bool fit) { return fit || fail(layout_.error()); }
  bool fail(const Error& why) {
    if (!error_) {
      error_ = Error::formatted("not a summary: %s at line %llu, column %llu", why.c_str(),
                                static_cast<unsigned long long>(cursor_.line()),
                                static_cast<unsigned long long>(cursor_.column()));
    }
    return false;
  }

  SummaryLayout& layout_;
  Cursor& cursor_;
  Error error_ = Error::success();
};

}  // namespace

Expected<Summary> summary_read(const TextSource& source) {
  try {
    SummaryLayout layout;
    Cursor cursor(source, layout);
    Reader reader(layout, cursor);
    nlohmann::json::sax_parse(CursorIterator(&cursor), CursorIterator(), &reader);
    if (reader.error()) return reader.error();
    if (!layout.tournament()) {
      Tally tally = layout.take_tally();
      if (Error wrong = tally_inconsistency(tally)) {
        return Error::formatted("the tally does not add up: %s", wrong.c_str());
      }
      return Summary(std::move(tally));
    }
    Expected<Tournament> tournament = layout.take_tournament();
    if (!tournament) return tournament.error();
    if (Error wrong = tournament_inconsistency(*tournament)) {
      return Error::formatted("the tournament does not add up: %s", wrong.c_str());
    }
    return Summary(std::move(*tournament));
  } catch (const std::bad_alloc&) {
    return Error("there is not enough memory to read it");
  }
}

Expected<Summary> summary_from_json(std::string_view text) {
  bool given = false;
  return summary_read([&](std::string_view& piece) {
    if (!given) piece = text;
    given = true;
    return true;
  });
}

Expected<Tally> tally_from_json(std::string_view text) {
  Expected<Summary> read = summary_from_json(text);
  if (!read) return read.error();
  if (Tally* tally = std::get_if<Tally>(&*read)) return std::move(*tally);
  return Error("not a summary of one pairing: it is a tournament");
}

Expected<Tournament> tournament_from_json(std::string_view text) {
  Expected<Summary> read = summary_from_json(text);
  if (!read) return read.error();
  if (Tournament* tournament = std::get_if<Tournament>(&*read)) return std::move(*tournament);
  return Error("not a tournament: it is the summary of one pairing");
}
