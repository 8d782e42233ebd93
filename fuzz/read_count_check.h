// The deck count reader compared with a plain reference parse, shared by the fuzzer and by
// the test that replays the fuzzer's corpus.
#pragma once

#include <string>
#include <string_view>

// Reads `input` with scan_deck_count and with the reference; returns what differs, or an
// empty string when both agree on the value and on how far they read.
std::string read_count_mismatch(std::string_view input);
