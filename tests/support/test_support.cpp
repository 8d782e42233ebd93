// Helpers for the tests.
#include "tests/support/test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

#include "system/file_text.h"
#include "system/memory.h"

Card card_named(std::string_view text) {
  for (std::int32_t suit = 0; suit < kSuits; ++suit) {
    for (std::int32_t rank = 0; rank < kRanks; ++rank) {
      if (card_text(Card{suit, rank}) == text) return Card{suit, rank};
    }
  }
  ADD_FAILURE() << "no card is called " << text;
  return Card{};
}

std::string card_text(Card card) {
  return std::string(suit_name(card.suit)) + "-" + rank_name(card.rank);
}

Pile pile_of(const std::vector<std::string_view>& names) {
  Pile pile(pile_create());
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    const Card card = card_named(*name);
    EXPECT_EQ(pile_push(card.suit, card.rank, pile.get()), 0);
  }
  return pile;
}

std::vector<Card> cards_of(const CardPile* pile) {
  std::vector<Card> cards;
  for (const CardNode* node = node_next(pile->head); node; node = node_next(node)) {
    cards.push_back(node_card(node));
  }
  return cards;
}

std::vector<std::string> names_of(const CardPile* pile) {
  std::vector<std::string> names;
  for (const Card card : cards_of(pile)) names.push_back(card_text(card));
  return names;
}

Capture::Capture() : file_(std::tmpfile()) {
  EXPECT_NE(file_, nullptr);
}

Capture::~Capture() {
  std::fclose(file_);
}

std::string Capture::text() const {
  std::fflush(file_);
  const long end = std::ftell(file_);
  std::string text(static_cast<std::size_t>(end), '\0');
  std::rewind(file_);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), file_), text.size());
  std::fseek(file_, 0, SEEK_END);
  return text;
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> input_of(std::string_view text) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  std::fwrite(text.data(), 1, text.size(), file.get());
  std::rewind(file.get());
  return file;
}

FileReader reader_of(const FakeFiles& files) {
  return [files](const std::string& path) -> std::optional<std::string> {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
}

namespace {

// Sets the soft address-space limit, keeping the hard one as it is; true when a read-back
// shows it took effect, which an emulator that ignores the limit does not.
bool set_soft_address_space_limit(rlim_t soft) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = std::min(soft, limit.rlim_max);
  rlimit seen{};
  return setrlimit(RLIMIT_AS, &limit) == 0 && getrlimit(RLIMIT_AS, &seen) == 0 &&
         seen.rlim_cur == limit.rlim_cur;
}

}  // namespace

bool address_space_limits_work() {
  rlimit found{};
  if (getrlimit(RLIMIT_AS, &found) != 0) return false;
  const rlim_t probe =
      found.rlim_cur == RLIM_INFINITY ? std::numeric_limits<rlim_t>::max() / 2 : found.rlim_cur - 1;
  const bool works = set_soft_address_space_limit(probe);
  setrlimit(RLIMIT_AS, &found);
  return works;
}

bool limit_address_space_to(std::uint64_t room) {
  const std::optional<std::string> status = read_whole_file("/proc/self/status");
  const std::optional<std::uint64_t> mapped =
      status ? status_bytes(*status, "VmSize") : std::nullopt;
  return mapped && set_soft_address_space_limit(static_cast<rlim_t>(*mapped + room));
}

std::string read_test_data(const std::string& name) {
  std::ifstream file(std::string(CARD_GAME_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "cannot open " << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::vector<std::int64_t>> read_test_rows(const std::string& name) {
  std::istringstream lines(read_test_data(name));
  std::string line;
  std::getline(lines, line);  // the header
  std::vector<std::vector<std::int64_t>> rows;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::int64_t>& row = rows.emplace_back();
    for (std::string field; std::getline(fields, field, ',');) row.push_back(std::stoll(field));
  }
  return rows;
}

std::size_t descriptors_open() {
  std::size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

int exit_status_in_child(const std::function<int()>& check) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(check());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string cpuinfo_field(const std::string& name) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    const auto colon = line.find(':');  // "name<tabs>: value"
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(key.find_last_not_of(" \t") + 1);
    if (key != name) continue;
    const auto value = line.find_first_not_of(' ', colon + 1);
    return value == std::string::npos ? "" : line.substr(value);
  }
  return "";
}

bool cpuinfo_lists(const std::vector<std::string>& flags) {
  std::istringstream words(cpuinfo_field("flags"));
  const std::set<std::string> listed{std::istream_iterator<std::string>(words), {}};
  return std::all_of(flags.begin(), flags.end(),
                     [&listed](const std::string& flag) { return listed.count(flag) != 0; });
}
