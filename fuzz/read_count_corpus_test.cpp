// Replays the fuzzer's corpus, and every input that once broke the reader, as normal tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "read_count_check.h"

namespace {

TEST(ReadCountCorpus, EveryKeptInputAgreesWithTheReference) {
  int replayed = 0;
  for (const char* folder : {"corpus", "crashes"}) {
    const std::filesystem::path dir = std::filesystem::path(CARD_GAME_FUZZ_DIR) / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
      SCOPED_TRACE(entry.path().string());
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream input;
      input << file.rdbuf();
      EXPECT_EQ(read_count_mismatch(input.str()), "");
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 10);
}

}  // namespace
