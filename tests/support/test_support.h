// Helpers for the tests: cards by name, piles from lists, and captured output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cards/card_pile.h"
#include "system/file_text.h"

// The card whose text is `text`, such as "Heart-Ten"; fails the test on an unknown name.
Card card_named(std::string_view text);
std::string card_text(Card card);

struct PileDeleter {
  void operator()(CardPile* pile) const { pile_destroy(pile); }
};
using Pile = std::unique_ptr<CardPile, PileDeleter>;

// A pile holding the named cards, the first one at the front.
Pile pile_of(const std::vector<std::string_view>& names);
// The texts of a pile's cards, front first.
std::vector<std::string> names_of(const CardPile* pile);
std::vector<Card> cards_of(const CardPile* pile);

// A temporary file to print into, and read back.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::FILE* file() const { return file_; }
  std::string text() const;  // everything printed so far

 private:
  std::FILE* file_;
};

// A temporary file holding `text`, positioned at its start.
std::unique_ptr<std::FILE, int (*)(std::FILE*)> input_of(std::string_view text);

// The lines of card-game's transcript that tests look for, as a player reads them.
inline constexpr const char* kPrompt = "How many stacks or cards do you want to play with? ";
inline constexpr const char* kBanner = "************** Re-shuffle played cards **************\n";

// Files by name, each with its text, standing in for the kernel's.
using FakeFiles = std::map<std::string, std::string>;
// A reader of those files alone: no other file can be read.
FileReader reader_of(const FakeFiles& files);

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// Limits this process's address space to `room` bytes beyond what it has mapped now, or to
// the hard limit if that is lower, which it leaves alone; false when that cannot be done.
// For a child process of a death test.
bool limit_address_space_to(std::uint64_t room);

// Whether this process can set its own address-space limit: not under an emulator that
// ignores it. A death test that needs a limit is skipped where it cannot have one.
bool address_space_limits_work();

// The contents of a file of tests/data.
std::string read_test_data(const std::string& name);

// The rows of a CSV file of numbers in tests/data, after its header, each as its numbers.
std::vector<std::vector<std::int64_t>> read_test_rows(const std::string& name);

// How many descriptors this process holds.
std::size_t descriptors_open();

// The exit status of `check`, run in a child process so that what it changes stays there;
// -1 when the child does not exit.
int exit_status_in_child(const std::function<int()>& check);

// The field `name` of the first processor in /proc/cpuinfo, such as "vendor_id"; empty when
// there is none.
std::string cpuinfo_field(const std::string& name);

// Whether /proc/cpuinfo lists every one of `flags` for this processor.
bool cpuinfo_lists(const std::vector<std::string>& flags);

// What a call that can fail said: its message, or nothing for a success.
inline std::string said(const Error& error) {
  return std::string(error.message());
}
template <typename T>
std::string said(const Expected<T>& result) {
  return std::string(result.error().message());
}
