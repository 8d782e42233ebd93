// Reading options as GNU programs do, and the messages of a usage error.
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace {

const std::vector<LongOption> kOptions = {{"decks", "a number"},
                                          {"debug", nullptr},
                                          {"json", "a file"},
                                          {"json2", "a file"},
                                          {"help", nullptr, true}};

// What reading `arguments` sees: each option as "name=value", then each operand, or the
// error alone.
std::string read(const std::vector<const char*>& given) {
  std::vector<const char*> arguments = {"program"};
  arguments.insert(arguments.end(), given.begin(), given.end());
  std::string seen;
  const std::string error = read_options(
      static_cast<int>(arguments.size()), arguments.data(), kOptions,
      [&seen](std::size_t option, std::string_view value) {
        seen.append(kOptions[option].name).append("=").append(value).append(" ");
        return std::string();
      },
      [&seen](std::string_view operand) {
        if (operand == "bad") return std::string("operand 'bad' refused");
        seen.append("[").append(operand).append("] ");
        return std::string();
      });
  return error.empty() ? seen : error;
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

}  // namespace
