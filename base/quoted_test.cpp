#include "base/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct QuoteCase {
  std::string text;
  std::string shown;
};

TEST(Quoted, QuotesAsTheShellReadsIt) {
  const QuoteCase cases[] = {
      {"out.csv", "'out.csv'"},
      {"", "''"},
      {"a b", "'a b'"},
      {"it's", "\"it's\""},
      {"it's $HOME", "'it'\\''s $HOME'"},
      {"'", "\"'\""},
      {"a\nb", "'a'$'\\n''b'"},
      {"\t\r\a\b\v\f", "$'\\t\\r\\a\\b\\v\\f'"},
      {"\x1b]0;pwned\a", "$'\\033'']0;pwned'$'\\a'"},
      {"nodir/\x1b[2J.csv", "'nodir/'$'\\033''[2J.csv'"},
      {std::string("a\0b", 3), "'a'$'\\000''b'"},
      {"\x7f", "$'\\177'"},
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},  // printable UTF-8 as it is
      {"\xc2\x9b"
       "2J",
       "$'\\302\\233''2J'"},  // C1 CSI
      {"\xe2\x80\xae"
       "evil",
       "$'\\342\\200\\256''evil'"},                // right-to-left override
      {"\xe2\x81\xa6x", "$'\\342\\201\\246''x'"},  // left-to-right isolate
      {"\xd8\x9c", "$'\\330\\234'"},               // Arabic letter mark
      {"\xe2\x80\xa8", "$'\\342\\200\\250'"},      // line separator
      {"\xff"
       "a",
       "$'\\377''a'"},                                  // no UTF-8 at all
      {"\xc3", "$'\\303'"},                             // cut short
      {"\xc0\xaf", "$'\\300\\257'"},                    // overlong
      {"\xed\xa0\x80", "$'\\355\\240\\200'"},           // surrogate
      {"\xf4\x90\x80\x80", "$'\\364\\220\\200\\200'"},  // past U+10FFFF
      {"\xf0\x9f\x82\xa1", "'\xf0\x9f\x82\xa1'"},       // a card, four bytes
      {"a'\n", "'a'\\'$'\\n'"},
  };
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Quoted(c.text).view(), c.shown);
    EXPECT_EQ(quote(c.text), c.shown);
    EXPECT_EQ(std::string(Quoted(c.text).c_str()), c.shown);
  }
}

TEST(Quoted, IsCutToItsBoundWithAnEllipsis) {
  const std::string most(Quoted::kMostCharacters, 'a');
  EXPECT_EQ(quote(most), "'" + most + "'");
  EXPECT_EQ(quote(most + "b"), "'" + most + "'...");
  EXPECT_EQ(quote(std::string(3000000, '0')), "'" + std::string(64, '0') + "'...");
  // Characters, not bytes, are counted: 40 of two bytes stand whole.
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";
  EXPECT_EQ(quote(accents), "'" + accents + "'");
  // Escapes never pass the bound in bytes, and are never cut in two.
  for (const std::string& hostile :
       {std::string(200, '\x1b'), std::string(200, '\xff'), std::string(200, '\n'),
        std::string(300, '\''), std::string("x\x1b").append(200, 'y')}) {
    const std::string shown = quote(hostile);
    SCOPED_TRACE(shown);
    EXPECT_LE(shown.size(), Quoted::kMostBytes);
    EXPECT_TRUE(shown.ends_with("'...") || shown.ends_with("\"..."));
  }
}

}  // namespace
