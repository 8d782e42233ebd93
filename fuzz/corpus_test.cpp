// Replays the fuzzers' corpora, and every input that once broke a reader, as normal tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/read_count_check.h"
#include "fuzz/summary_check.h"

namespace {

// Holds every input kept in the folders to `mismatch`; returns how many there were.
int replay(std::initializer_list<const char*> folders, std::string (*mismatch)(std::string_view)) {
  int replayed = 0;
  for (const char* folder : folders) {
    const std::filesystem::path dir = std::filesystem::path(CARD_GAME_FUZZ_DIR) / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
      SCOPED_TRACE(entry.path().string());
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream input;
      input << file.rdbuf();
      EXPECT_EQ(mismatch(input.str()), "");
      ++replayed;
    }
  }
  return replayed;
}

TEST(ReadCountCorpus, EveryKeptInputAgreesWithTheReference) {
  EXPECT_GT(replay({"corpus", "crashes"}, read_count_mismatch), 10);
}

TEST(SummaryCorpus, EveryKeptInputKeepsThePromises) {
  EXPECT_GT(replay({"summary_corpus"}, summary_mismatch), 5);
}

}  // namespace
