// Reading options as GNU programs do, and the messages of a usage error.
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace {

const std::vector<LongOption> kOptions = {{"decks", "a number"},
                                          {"debug", nullptr},
                                          {"json", "a file"},
                                          {"json2", "a file"},
                                          {"help", nullptr, true, 'h'}};

// What reading `arguments` sees: each option as "name=value", then each operand, or the
// error alone.
std::string read(const std::vector<const char*>& given) {
  std::vector<const char*> arguments = {"program"};
  arguments.insert(arguments.end(), given.begin(), given.end());
  std::string seen;
  const Error error = read_options(
      static_cast<int>(arguments.size()), arguments.data(), kOptions,
      [&seen](std::size_t option, std::string_view value) {
        seen.append(kOptions[option].name).append("=").append(value).append(" ");
        return Error::success();
      },
      [&seen](std::string_view operand) {
        if (operand == "bad") return Error("operand 'bad' refused");
        seen.append("[").append(operand).append("] ");
        return Error::success();
      });
  return error ? std::string(error.message()) : seen;
}

TEST(CommandLine, ReadsOptionsAsGnuProgramsDo) {
  struct Case {
    std::vector<const char*> arguments;
    const char* seen;
  } cases[] = {
      {{"--decks=3", "--json", "out"}, "decks=3 json=out "},
      {{"--dec", "4", "--json2=x"}, "decks=4 json2=x "},
      {{"a", "--debug", "b"}, "debug= [a] [b] "},
      {{"--decks", "2", "--", "--json", "-"}, "decks=2 [--json] [-] "},
      {{"--help", "--bogus"}, "help= "},
      {{"--de", "3"}, "option '--de' is ambiguous"},
      {{"--js", "x"}, "option '--js' is ambiguous"},
      {{"--json", "x"}, "json=x "},
      {{"--decks"}, "option '--decks' needs a number"},
      {{"--decks="}, "option '--decks' needs a number"},
      {{"--json", ""}, "option '--json' needs a file"},
      {{"--debug=1"}, "option '--debug' takes no value"},
      {{"--bogus"}, "unrecognised argument '--bogus'"},
      {{"--=x"}, "unrecognised argument '--=x'"},
      {{"-x"}, "unrecognised argument '-x'"},
      {{"-h", "--bogus"}, "help= "},
      {{"--decks=1", "-h"}, "decks=1 help= "},
      {{"-hx"}, "help= "},
      {{"-xh"}, "unrecognised argument '-xh'"},
      {{"-xyz"}, "unrecognised argument '-xyz'"},
      {{"--decks", "10", "-jq"}, "unrecognised argument '-jq'"},
      {{"a", "-", "b", "-jq"}, "unrecognised argument '-jq'"},
      {{"-x", "-xy"}, "unrecognised argument '-x'"},
      {{"--debug", "-xy", "-x"}, "unrecognised argument '-xy'"},
      {{"bad"}, "operand 'bad' refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    EXPECT_EQ(read(c.arguments), c.seen);
  }
}

TEST(CommandLine, WritesTheUsageLinesAndTheHelpOfOneTable) {
  // Two usage lines, an option in both, an alternative, an option within another's
  // brackets, one that opens the second line, and a line too long for one.
  constexpr unsigned kFirst = 1, kSecond = 2;
  const std::vector<LongOption> options = {
      {"decks", "a number", false, 0, "N", "play with N decks", kFirst | kSecond},
      {"seeds", "a range", false, 0, "A-B", "play seeds A to B\n(default 1-10)", kFirst},
      {"games", "a number", false, 0, "N", "play seeds 1 to N", kFirst, 0, Joins::or_before},
      {"compare", "strategies", false, 0, "A,B,CD", "compare A, B and CD", kFirst},
      {"seat", "a seat", false, 0, "N", "the seat compared", kFirst, 0, Joins::within_before},
      {"a-long-option-name", "a number", false, 0, "NUMBER", "reaches the column", kFirst},
      {"merge", nullptr, false, 0, "FILE...", "merges", 0, kSecond},
      {"tables", "a table", false, 0, "TABLE", "in no usage line, and at the column", 0},
      {"help", nullptr, true, 'h', nullptr, "print this help"},
      {"version", nullptr, true, 0, nullptr, "print the version"},
  };
  EXPECT_EQ(usage_lines("prog", options, kFirst | kSecond),
            // 79 columns, the most a line holds.
            "Usage: prog [--decks N] [--seeds A-B | --games N] [--compare A,B,CD [--seat N]]\n"
            "            [--a-long-option-name NUMBER]\n"
            "       prog --merge FILE... [--decks N]\n"
            "       prog --help | --version\n");
  EXPECT_EQ(usage_lines("prog", options, kSecond),
            "Usage: prog --merge FILE... [--decks N]\n"
            "       prog --help | --version\n");
  EXPECT_EQ(options_help(options, 14),
            "  --decks N     play with N decks\n"
            "  --seeds A-B   play seeds A to B\n"
            "                (default 1-10)\n"
            "  --games N     play seeds 1 to N\n"
            "  --compare A,B,CD\n"
            "                compare A, B and CD\n"
            "  --seat N      the seat compared\n"
            "  --a-long-option-name NUMBER\n"
            "                reaches the column\n"
            "  --merge FILE...\n"
            "                merges\n"
            "  --tables TABLE\n"
            "                in no usage line, and at the column\n"
            "  -h, --help    print this help\n"
            "  --version     print the version\n");
}

TEST(CommandLine, RoundsMebibytesUp) {
  EXPECT_EQ(mebibytes_up(0), 0u);
  EXPECT_EQ(mebibytes_up(1), 1u);
  EXPECT_EQ(mebibytes_up(std::uint64_t{1} << 20), 1u);
  EXPECT_EQ(mebibytes_up((std::uint64_t{1} << 20) + 1), 2u);
}

TEST(CommandLine, LinesUpTheHelpAndSpacesOutANameThatReachesTheColumn) {
  EXPECT_EQ(help_line("first", "plays", 10), "  first     plays\n");
  EXPECT_EQ(help_line("ninechars", "plays", 10), "  ninechars plays\n");
  EXPECT_EQ(help_line("tenletters", "plays", 10), "  tenletters plays\n");
  EXPECT_EQ(help_line("elevenchars", "plays", 10), "  elevenchars plays\n");
}

TEST(CommandLine, BreaksAHelpTextTooLongForALineAtItsSpaces) {
  // The first line holds 67 characters of text after the name's 12 columns: 79 in all.
  const std::string sixty(60, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::string lines;
  } cases[] = {
      {"first", sixty + " bbbbbb", "  first     " + sixty + " bbbbbb\n"},
      {"first", sixty + " bbbbbbb", "  first     " + sixty + "\n            bbbbbbb\n"},
      {"first", sixty + " b " + sixty + " c",
       "  first     " + sixty + " b\n            " + sixty + " c\n"},
      {"first", sixty + sixty, "  first     " + sixty + sixty + "\n"},
      {"first", "a " + sixty + sixty + " b",
       "  first     a\n            " + sixty + sixty + "\n            b\n"},
      {"elevenchars", sixty + " bbbb", "  elevenchars " + sixty + " bbbb\n"},
      {"elevenchars", sixty + " bbbbb", "  elevenchars " + sixty + "\n            bbbbb\n"},
      {"first", "", "  first     \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(help_line(c.name, c.text, 10), c.lines);
  }
}

}  // namespace
