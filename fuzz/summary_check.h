// The summary reader and the merge held to their promises on any text, shared by the
// fuzzer and by the test that replays its corpus.
#pragma once

#include <string>
#include <string_view>

// Reads `input` as two summaries, tallies or tournaments, split at its first NUL byte (or
// one, without it), whole and a byte at a time, merges what was accepted, and writes the
// results back. Returns what broke a promise: a summary read otherwise a byte at a time, an
// accepted summary that does not read back as itself, a refused merge that changed the
// total, a merge whose figures are not the sums, or a text out of proportion to the
// summary; else an empty string.
std::string summary_mismatch(std::string_view input);
