// Quoting for messages, into a buffer of fixed size.
#include "base/quoted.h"

#include <cstdint>

namespace {

struct Character {
  std::size_t bytes;  // 1 to 4
  bool escaped;       // whether it is shown as escapes rather than as itself
};

bool is_continuation(unsigned char byte) {
  return (byte & 0xc0) == 0x80;
}

// Whether a valid code point is one that a message must not put on a terminal as it is:
// C1 controls, the marks and embeddings that turn the direction of text, and the line and
// paragraph separators.
bool is_hidden(std::uint32_t code) {
  return (code >= 0x80 && code <= 0x9f) || code == 0x61c || code == 0x200e || code == 0x200f ||
         (code >= 0x2028 && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
}

// The character that starts at `at` in `text`: a valid UTF-8 sequence, or one byte that is
// none (an overlong form, a surrogate, past U+10FFFF, or cut short), which is escaped.
Character character_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead < 0x20 || lead == 0x7f};
  std::size_t bytes = 0;
  std::uint32_t code = 0;
  unsigned char low = 0x80;  // the bounds of the second byte, which rule out what is invalid
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    bytes = 2;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    bytes = 3;
    code = lead & 0x0fu;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    bytes = 4;
    code = lead & 0x07u;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return {1, true};
  }
  if (at + bytes > text.size() || byte(1) < low || byte(1) > high) return {1, true};
  for (std::size_t i = 1; i < bytes; ++i) {
    if (!is_continuation(byte(i))) return {1, true};
    code = (code << 6) | (byte(i) & 0x3fu);
  }
  return {bytes, is_hidden(code)};
}

// The C escape of a byte, or 0 where it has none and is written as \ooo.
char letter_of(unsigned char byte) {
  switch (byte) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\v':
      return 'v';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

// Whether the text can stand in double quotes: it has a single quote, and nothing that a
// shell reads within double quotes or that must be escaped.
bool suits_double_quotes(std::string_view text) {
  bool single = false;
  for (std::size_t at = 0; at < text.size();) {
    const Character c = character_at(text, at);
    const char letter = text[at];
    if (c.escaped || letter == '"' || letter == '$' || letter == '`' || letter == '\\' ||
        letter == '!') {
      return false;
    }
    single = single || letter == '\'';
    at += c.bytes;
  }
  return single;
}

// Appends to a buffer of Quoted::kMostBytes bytes; the caller checks the room first.
class Writer {
 public:
  Writer(char* text, std::size_t& size) : text_(text), size_(size) {}
  void put(char c) { text_[size_++] = c; }
  void put(std::string_view part) {
    for (const char c : part) put(c);
  }
  void put_escape(unsigned char byte) {
    put('\\');
    if (const char letter = letter_of(byte)) {
      put(letter);
      return;
    }
    put(static_cast<char>('0' + (byte >> 6)));
    put(static_cast<char>('0' + ((byte >> 3) & 7)));
    put(static_cast<char>('0' + (byte & 7)));
  }

 private:
  char* text_;
  std::size_t& size_;
};

}  // namespace

Quoted::Quoted(std::string_view text) noexcept {
  constexpr std::string_view kCut = "...";
  Writer out(text_, size_);
  // What the end needs besides the characters: a closing quote and the mark of a cut.
  constexpr std::size_t kEnd = 1 + kCut.size();
  bool cut = false;
  std::size_t characters = 0;
  if (suits_double_quotes(text)) {
    out.put('"');
    for (std::size_t at = 0; at < text.size();) {
      const Character c = character_at(text, at);
      if (characters == kMostCharacters || size_ + c.bytes + kEnd > kMostBytes) {
        cut = true;
        break;
      }
      out.put(text.substr(at, c.bytes));
      at += c.bytes;
      ++characters;
    }
    out.put('"');
  } else {
    enum class State { outside, single, dollar } state = State::outside;
    for (std::size_t at = 0; at < text.size();) {
      const Character c = character_at(text, at);
      const bool quote = text[at] == '\'';
      std::size_t cost = 0;
      if (quote) {
        cost = (state == State::outside ? 0u : 1u) + 2u;
      } else if (c.escaped) {
        cost = (state == State::single ? 1u : 0u) + (state == State::dollar ? 0u : 2u);
        for (std::size_t i = 0; i < c.bytes; ++i) {
          cost += letter_of(static_cast<unsigned char>(text[at + i])) ? 2u : 4u;
        }
      } else {
        cost = (state == State::single ? 0u : 1u) + (state == State::dollar ? 1u : 0u) + c.bytes;
      }
      if (characters == kMostCharacters || size_ + cost + kEnd > kMostBytes) {
        cut = true;
        break;
      }
      if (quote) {
        if (state != State::outside) out.put('\'');
        out.put("\\'");
        state = State::outside;
      } else if (c.escaped) {
        if (state == State::single) out.put('\'');
        if (state != State::dollar) out.put("$'");
        for (std::size_t i = 0; i < c.bytes; ++i) {
          out.put_escape(static_cast<unsigned char>(text[at + i]));
        }
        state = State::dollar;
      } else {
        if (state == State::dollar) out.put('\'');
        if (state != State::single) out.put('\'');
        out.put(text.substr(at, c.bytes));
        state = State::single;
      }
      at += c.bytes;
      ++characters;
    }
    if (state != State::outside) {
      out.put('\'');
    } else if (size_ == 0) {
      out.put("''");
    }
  }
  if (cut) out.put(kCut);
  text_[size_] = '\0';
}

std::string quote(std::string_view text) {
  return std::string(Quoted(text).view());
}
