// Tournaments: their cells against runs of each pairing, their merge, their JSON, and the
// figures drawn from them.
#include "stats/tournament.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>

#include "stats/runner.h"
#include "stats/tally_json.h"
#include "stats/tally_read.h"
#include "stats/tally_text.h"
#include "stats/tournament_json.h"
#include "stats/tournament_text.h"
#include "tests/support/test_support.h"

namespace {

const std::vector<Strategy> kThree = {Strategy::first, Strategy::longest, Strategy::random};

RunReport played(RunPlan plan) {
  RunReport report = run_plan(plan, nullptr, nullptr);
  EXPECT_FALSE(report.error) << report.error.message();
  return report;
}

Tournament tournament_over(SeedRange seeds, unsigned jobs = 3) {
  RunPlan plan{2, seeds, jobs};
  plan.tournament = kThree;
  return *played(plan).tournament;
}

TEST(Tournament, EachCellIsTheRunOfItsPairingAndEachComparisonTheirs) {
  const SeedRange seeds{40, 639};
  const Tournament tournament = tournament_over(seeds);
  EXPECT_EQ(said(tournament_inconsistency(tournament)), "");
  ASSERT_EQ(tournament.cells.size(), 9u);
  for (std::size_t cell = 0; cell < 9; ++cell) {
    const Strategy player1 = kThree[cell / 3];
    const Strategy player2 = kThree[cell % 3];
    SCOPED_TRACE(testing::Message()
                 << strategy_name(player1) << " against " << strategy_name(player2));
    EXPECT_EQ(tournament.cells[cell], *played({2, seeds, 2, {player1, player2}}).tally);
  }
  // Every comparison is the plain one of the same seat, strategies and opponent.
  for (const SeatComparison& compared : tournament.comparisons) {
    const Comparison& pairs = compared.pairs;
    RunPlan plan{2, seeds, 2, {compared.opponent, compared.opponent}, pairs.b, pairs.seat};
    plan.players[pairs.seat - 1] = pairs.a;
    SCOPED_TRACE(testing::Message()
                 << "seat " << pairs.seat << ", " << strategy_name(pairs.a) << " and "
                 << strategy_name(pairs.b) << " against " << strategy_name(compared.opponent));
    EXPECT_EQ(pairs, *played(plan).tally->compare);
  }
}

TEST(Tournament, MergesOverTwoSeedRangesIntoOneRunOverBoth) {
  const Tournament whole = tournament_over({1, 900}, 4);
  Tournament merged = tournament_over({301, 900}, 1);
  ASSERT_EQ(said(tournament_merge(tournament_over({1, 300}, 2), merged)), "");
  EXPECT_EQ(merged, whole);

  // A merge refused changes nothing.
  EXPECT_EQ(said(tournament_merge(tournament_over({900, 901}), merged)),
            "the tallies share seeds 900 to 900");
  EXPECT_EQ(merged, whole);
  Tournament other = tournament_of({Strategy::first, Strategy::last}, 2);
  EXPECT_EQ(said(tournament_merge(other, merged)), "the tournaments are of other strategies");
  Tournament more_decks = tournament_over({901, 910});
  for (Tally& cell : more_decks.cells) cell.decks = 3;
  EXPECT_EQ(said(tournament_merge(more_decks, merged)), "the tallies are of 3 and of 2 decks");
  EXPECT_EQ(merged, whole);
}

TEST(Tournament, ReadsBackTheJsonItWritesAndRefusesWhatDoesNotAddUp) {
  const Tournament tournament = tournament_over({1, 200});
  const std::string json = tournament_json(tournament);
  const Expected<Tournament> read = tournament_from_json(json);
  ASSERT_TRUE(read) << said(read);
  EXPECT_EQ(*read, tournament);
  EXPECT_EQ(tournament_json(*read), json);

  // A summary of one pairing is not a tournament.
  EXPECT_EQ(said(tournament_from_json(tally_json(tournament.cells[0]))),
            "not a tournament: it is the summary of one pairing");
  nlohmann::json document = nlohmann::json::parse(json);
  const auto changed = [&document](const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json copy = document;
    change(copy);
    return copy.dump();
  };
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {json.substr(0, 100), "not a summary: unexpected end of input"},
      {json.substr(0, 100), " at line 5, column 14"},
      {" \t\r\n{\r\n\t\"tournament\": [", "not a summary: unexpected end of input"},
      {changed([](nlohmann::json& j) {
         j["cells"][0]["turns"] =
             nlohmann::json::parse(std::string(50, '[') + std::string(50, ']'));
       }),
       "not a summary: the tournament's cell 1: the tally has \"turns\" that is not an object "
       "at line 1, column "},
      {changed([](nlohmann::json& j) { j["tournament"][1] = "first"; }), "not each named once"},
      {changed([](nlohmann::json& j) { j["tournament"][1] = "human"; }),
       "the tournament has \"tournament\" that is not a list of strategies"},
      {changed([](nlohmann::json& j) { j["tournament"][1] = "best"; }),
       "the tournament has \"tournament\" that is not a list of strategies"},
      {changed([](nlohmann::json& j) { j["extra"] = 1; }),
       "the tournament has a field 'extra' no summary has"},
      {changed([](nlohmann::json& j) { j["games"] = 1; }),
       "the tournament has a field \"games\" that only a tally has"},
      {changed([](nlohmann::json& j) { j["cells"][3]["deals"] = 1; }),
       "the tournament's cell 4: the tally has a field \"deals\" that only a tournament has"},
      {changed([](nlohmann::json& j) { j["cells"][2].erase("draws"); }),
       "not a summary: the tournament's cell 3: the tally lacks \"draws\" at line 1, column "},
      {changed([](nlohmann::json& j) {
         j["cells"][1]["seeds"] = {{1, 100}, {50, 200}};
       }),
       "not a summary: the tournament's cell 2: the tally has seed ranges that overlap"},
      {changed([](nlohmann::json& j) { j["cells"].erase(0); }), "not one for each pairing"},
      {changed([](nlohmann::json& j) { j["cells"][4]["draws"] = 1; }),
       "the tournament does not add up: its cell of longest and longest: its wins and draws"},
      {changed([](nlohmann::json& j) { std::swap(j["cells"][1], j["cells"][2]); }),
       "not of its pairings in order"},
      {changed([](nlohmann::json& j) { j["deals"] = 199; }),
       "decks, seeds or deals other than its cells'"},
      {changed(
           [](nlohmann::json& j) { j["deal_wins"][0][0] = j["deal_wins"][0][0].get<int>() + 1; }),
       "its deals' wins of first are not those of its cells"},
      {changed([](nlohmann::json& j) { j["deal_wins"][0].erase(0); }),
       "the tournament does not add up: its deals' wins are not from 0 to each opponent"},
      {changed([](nlohmann::json& j) { j["deal_wins"][1][0] = "1"; }),
       "\"deal_wins\" that are not"},
      {changed([](nlohmann::json& j) { j["decks"] = 3; }),
       "decks, seeds or deals other than its cells'"},
      {changed([](nlohmann::json& j) {
         j["seeds"] = {{1, 199}};
       }),
       "decks, seeds or deals other than its cells'"},
      {changed([](nlohmann::json& j) { j["comparisons"].erase(17); }),
       "the tournament does not add up: its comparisons are not of every pair in each seat"},
      {changed([](nlohmann::json& j) { j["comparisons"][2].erase("opponent"); }),
       "not a summary: the tournament's comparisons lacks \"opponent\" at line 1, column "},
      {changed([](nlohmann::json& j) { j["comparisons"][2].erase("seat"); }),
       "not a summary: the tournament's comparisons lacks \"seat\" at line 1, column "},
      {changed([](nlohmann::json& j) { j["comparisons"][0]["opponent"] = "random"; }),
       "the tournament does not add up: its comparisons are not of every pair in order"},
      {changed([](nlohmann::json& j) { j["comparisons"][2].erase("a"); }),
       "not a summary: the tournament's comparisons lacks \"a\" at line 1, column "},
      {changed([](nlohmann::json& j) { j["comparisons"][2].erase("both"); }),
       "not a summary: the tournament's comparisons lacks \"both\" at line 1, column "},
      {changed([](nlohmann::json& j) { j["comparisons"][2].erase("a_only"); }),
       "not a summary: the tournament's comparisons lacks \"a_only\" at line 1, column "},
      {changed([](nlohmann::json& j) { j["deal_wins"].erase(0); }),
       "the tournament does not add up: its deals' wins are not two for each strategy"},
      {changed([](nlohmann::json& j) {
         j["comparisons"][3]["both"] = j["comparisons"][3]["both"].get<int>() + 1;
       }),
       "its comparison of first and longest is not of its cells' games"},
      {changed([](nlohmann::json& j) {
         nlohmann::json& pairs = j["comparisons"][3];
         pairs["b_only"] = pairs["b_only"].get<int>() + 1;
         pairs["neither"] = pairs["neither"].get<int>() - 1;
       }),
       "its comparison of first and longest is not of its cells' games"},
      {changed([](nlohmann::json& j) { j["comparisons"][3]["seat"] = 2; }),
       "not of every pair in order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const Expected<Tournament> wrong = tournament_from_json(c.text);
    EXPECT_FALSE(wrong);
    EXPECT_NE(said(wrong).find(c.error), std::string::npos) << said(wrong);
  }
  // The figures for tools are left aside when read, and worked out afresh.
  const auto figures_changed = changed([](nlohmann::json& j) {
    j["means"][0]["mean"]["share"] = 2;
    j["comparisons"][0]["adjusted_p_value"] = 2;
  });
  ASSERT_TRUE(tournament_from_json(figures_changed)) << said(tournament_from_json(figures_changed));
  // The figures keep their layout; the means may be left out.
  const auto means = [&changed](const char* value) {
    return changed([value](nlohmann::json& j) { j["means"] = nlohmann::json::parse(value); });
  };
  EXPECT_NE(said(tournament_from_json(means("[[]]")))
                .find("not a summary: the tournament's means has a mean that is not an object at "
                      "line 1, column "),
            std::string::npos);
  EXPECT_TRUE(tournament_from_json(changed([](nlohmann::json& j) { j.erase("means"); })));
  // Its fields come in any order: the first that only one kind of summary has tells which.
  const auto decks_first = changed([](nlohmann::json& j) {
    nlohmann::ordered_json reordered;
    for (const char* name :
         {"decks", "seeds", "cells", "tournament", "deals", "deal_wins", "means", "comparisons"}) {
      reordered[name] = j[name];
    }
    j = nlohmann::json::parse(reordered.dump());
  });
  EXPECT_TRUE(tournament_from_json(decks_first)) << said(tournament_from_json(decks_first));
  // Each cell is its summary, indented by four spaces.
  EXPECT_NE(json.find("  \"cells\": [\n    {\n      \"decks\": 2,\n"), std::string::npos) << json;
  EXPECT_NE(json.find("\n    },\n    {\n      \"decks\": 2,\n"), std::string::npos);
  EXPECT_NE(json.find("\n    }\n  ],\n  \"deal_wins\": [["), std::string::npos);
}

TEST(Tournament, CarriesItsTableAndSearchCutOffsAsASummaryOfOnePairingDoes) {
  const auto run = [](SeedRange seeds, Table table) {
    RunPlan plan{1, seeds, 3};
    plan.tournament = {Strategy::first, Strategy::perfect};
    plan.settings.table = table;
    plan.settings.search_budget = 20;
    return plan;
  };
  const RunPlan plan = run({1, 60}, Table::closed);
  const Tournament closed = *played(plan).tournament;
  for (const Tally& cell : closed.cells) {
    RunPlan pairing{1, plan.seeds, 2, {cell.players[0], cell.players[1]}};
    pairing.settings = plan.settings;
    SCOPED_TRACE(testing::Message() << strategy_name(cell.players[0]) << " against "
                                    << strategy_name(cell.players[1]));
    EXPECT_EQ(cell, *played(pairing).tally);
  }
  const std::uint64_t cutoffs = tournament_search_cutoffs(closed).value_or(0);
  ASSERT_GT(cutoffs, 0u) << "a budget of 20 positions runs out";

  const std::string text = tournament_summary(closed);
  EXPECT_NE(text.find("A tournament of first and perfect, at a closed table: 4 games"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nSearches that ran out of budget: " + grouped(cutoffs) + " turns\n"),
            std::string::npos)
      << text;
  Tournament once = closed;
  for (Tally& cell : once.cells) cell.search_cutoffs = 0;
  once.cells[1].search_cutoffs = 1;
  EXPECT_NE(tournament_summary(once).find("\nSearches that ran out of budget: 1 turn\n"),
            std::string::npos);

  const std::string json = tournament_json(closed);
  EXPECT_NE(json.find("\"deals\": 60,\n  \"table\": \"closed\",\n  \"search_cutoffs\": " +
                      std::to_string(cutoffs) + ",\n"),
            std::string::npos)
      << json;
  const Expected<Tournament> read = tournament_from_json(json);
  ASSERT_TRUE(read) << said(read);
  EXPECT_EQ(*read, closed);
  const nlohmann::json document = nlohmann::json::parse(json);
  struct Case {
    std::function<void(nlohmann::json&)> change;
    const char* error;
  } cases[] = {
      {[](nlohmann::json& j) { j.erase("table"); }, "has a \"table\" other than its cells'"},
      {[](nlohmann::json& j) { j["table"] = "shut"; },
       "the tournament has \"table\" that is not open or closed"},
      {[](nlohmann::json& j) { j["cells"][2].erase("table"); },
       "its cells are not of the same decks, seeds and table"},
      {[cutoffs](nlohmann::json& j) { j["search_cutoffs"] = cutoffs + 1; },
       "has \"search_cutoffs\" other than the sum of its cells'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    nlohmann::json copy = document;
    c.change(copy);
    const Expected<Tournament> wrong = tournament_from_json(copy.dump());
    EXPECT_FALSE(wrong);
    EXPECT_NE(said(wrong).find(c.error), std::string::npos) << said(wrong);
  }

  Tournament merged = closed;
  ASSERT_EQ(said(tournament_merge(*played(run({61, 90}, Table::closed)).tournament, merged)), "");
  EXPECT_EQ(merged, *played(run({1, 90}, Table::closed)).tournament);
  EXPECT_EQ(said(tournament_merge(*played(run({91, 99}, Table::open)).tournament, merged)),
            "the tournaments are of an open and of a closed table");

  // Without the closed table and the perfect player, neither is said.
  const Tournament plain = tournament_over({1, 20});
  EXPECT_EQ(tournament_json(plain).find("\"table\""), std::string::npos);
  EXPECT_EQ(tournament_json(plain).find("search_cutoffs"), std::string::npos);
  EXPECT_EQ(tournament_summary(plain).find("closed table"), std::string::npos);
  EXPECT_EQ(tournament_summary(plain).find("Searches"), std::string::npos);
}

TEST(Tournament, SummarisesItsTablesForAPersonAndForTools) {
  const Tournament tournament = tournament_over({1, 50});
  const std::string text = tournament_summary(tournament);
  // Shares and Wilson's intervals need only exact arithmetic and a square root, so these
  // tables read the same on every machine.
  EXPECT_TRUE(text.starts_with(
      "50 deals of 2 decks, seeds 1 to 50\n"
      "A tournament of first, longest and random: 9 games of each deal, one for each pairing\n"
      "\n"
      "Player 1's share of the wins and its 95% interval: Player 1's strategy down, Player 2's "
      "across\n"
      "\n"
      "                  first       longest        random\n"
      "  first          62.00%        56.00%        44.00%\n"
      "            48.15-74.14   42.31-68.84   31.16-57.69\n"
      "  longest        52.00%        60.00%        52.00%\n"
      "            38.51-65.20   46.18-72.39   38.51-65.20\n"
      "  random         58.00%        64.00%        46.00%\n"
      "            44.23-70.62   50.14-75.86   32.97-59.60\n"
      "\n"
      "Mean share of the wins in each seat, against all 3 strategies, with its 95% interval:\n"
      "            as Player 1                  as Player 2\n"
      "  first      54.00%   44.98% to  62.76%    42.67%   33.99% to  51.82%\n"
      "  longest    54.67%   44.44% to  64.52%    40.00%   30.49% to  50.33%\n"
      "  random     56.00%   47.00% to  64.62%    52.67%   42.79% to  62.34%\n"
      "\n"))
      << text;
  EXPECT_NE(text.find("adjusted for all 18 tests by Holm's method"), std::string::npos);
  // Names shorter than "random" still leave the means' column that wide.
  RunPlan short_names{1, {1, 20}, 2};
  short_names.tournament = {Strategy::first, Strategy::last};
  const std::string two = tournament_summary(*played(short_names).tournament);
  EXPECT_NE(two.find("interval:\n"
                     "           as Player 1                  as Player 2\n"
                     "  first     62.50%   47.03% to  75.78%    47.50%   32.94% to  62.50%\n"
                     "  last      50.00%   35.20% to  64.80%    40.00%   26.35% to  55.40%\n"),
            std::string::npos)
      << two;
  std::size_t tested = 0;  // the rows of the last table, one for each test
  for (std::size_t at = text.find("\n     "); at != std::string::npos;
       at = text.find("\n     ", at + 1)) {
    tested += text.compare(at, 8, "\n     1 ") == 0 || text.compare(at, 8, "\n     2 ") == 0;
  }
  EXPECT_EQ(tested, 18u) << text;
  EXPECT_NE(text.find("\n     1  first     first     longest    62.00%   52.00%  +10.00,  -5.30 "
                      "to +24.52      0.302"),
            std::string::npos)
      << text;
  const std::string tsv = tournament_tsv(tournament);
  std::size_t rows = 0;
  for (const char c : tsv) rows += c == '\n';
  EXPECT_EQ(rows, 1 + 9 + 2 + 6 + 2 + 18u);  // each table's header, rows and a blank line
  EXPECT_TRUE(
      tsv.starts_with("player1\tplayer2\tgames\twins\tshare\tlow\thigh\nfirst\tfirst\t50\t"));
  // Holm's adjusted p-values, the last table's last two columns, are from the p-value to 1.
  std::size_t checked = 0;
  for (std::size_t at = tsv.find("\n1\tfirst\tfirst\tlongest\t"); at != std::string::npos;
       at = tsv.find('\n', at + 1)) {
    const std::string row = tsv.substr(at + 1, tsv.find('\n', at + 1) - at - 1);
    if (row.empty()) break;
    std::vector<std::string> cells;
    for (std::size_t from = 0;;) {
      const std::size_t tab = row.find('\t', from);
      cells.push_back(row.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    ASSERT_EQ(cells.size(), 17u) << row;
    const double p = std::stod(cells[13]);
    const double adjusted = std::stod(cells[15]);
    EXPECT_LE(p, adjusted) << row;
    EXPECT_LE(adjusted, 1.0) << row;
    EXPECT_DOUBLE_EQ(std::stod(cells[16]), std::log10(adjusted)) << row;
    ++checked;
  }
  EXPECT_EQ(checked, 18u);
  EXPECT_NE(tsv.find("\nseat\tstrategy\tshare\tlow\thigh\n1\tfirst\t"), std::string::npos) << tsv;
  EXPECT_NE(tsv.find("\n2\trandom\t"), std::string::npos) << tsv;
  // The JSON's mean shares, one for each strategy in each seat, are those of its deals' wins.
  const nlohmann::json json = nlohmann::json::parse(tournament_json(tournament));
  ASSERT_EQ(json["means"].size(), 6u);
  for (std::size_t row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    const nlohmann::json& mean = json["means"][row];
    const MeanShare expected = mean_share(tournament.deal_wins[row]);
    EXPECT_EQ(mean["seat"], row < 3 ? 1 : 2);
    EXPECT_EQ(mean["strategy"], strategy_name(kThree[row % 3]));
    EXPECT_EQ(mean["mean"]["share"].get<double>(), expected.share);
    EXPECT_EQ(mean["mean"]["low"].get<double>(), expected.interval.low);
    EXPECT_EQ(mean["mean"]["high"].get<double>(), expected.interval.high);
  }
}

TEST(Tournament, HolmsAdjustmentHasTheValuesWorkedOutByHand) {
  struct Case {
    std::vector<double> p;
    std::vector<double> adjusted;
  } cases[] = {
      {{}, {}},
      {{0.2}, {0.2}},
      // Ordered 0.005, 0.01, 0.03, 0.04: times 4, 3, 2, 1, never falling along the order.
      {{0.01, 0.04, 0.03, 0.005}, {0.03, 0.06, 0.06, 0.02}},
      {{0.5, 0.6}, {1.0, 1.0}},
      {{0.02, 0.02, 0.9}, {0.06, 0.06, 0.9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.size() << " p-values");
    std::vector<double> log10_p;
    for (const double p : c.p) log10_p.push_back(std::log10(p));
    const std::vector<double> adjusted = holm_adjusted_log10(log10_p);
    ASSERT_EQ(adjusted.size(), c.adjusted.size());
    for (std::size_t at = 0; at < adjusted.size(); ++at) {
      EXPECT_NEAR(std::pow(10.0, adjusted[at]), c.adjusted[at], 1e-12) << "at " << at;
    }
  }
  // Past a double's reach the logarithms keep their order and their factor.
  const std::vector<double> tiny = holm_adjusted_log10({-400.0, -1.0, -500.0});
  EXPECT_NEAR(tiny[0], -400.0 + std::log10(2.0), 1e-12);
  EXPECT_NEAR(tiny[1], -1.0, 1e-12);
  EXPECT_NEAR(tiny[2], -500.0 + std::log10(3.0), 1e-12);
}

TEST(Tournament, AMeanShareCountsTheDealsAtTheirWorth) {
  // No deal: no share, and nothing known.
  const MeanShare none = mean_share({0, 0, 0});
  EXPECT_EQ(none.share, 0.0);
  EXPECT_EQ(none.interval.low, 0.0);
  EXPECT_EQ(none.interval.high, 1.0);
  // Deals that go all one way or all the other are worth one game each; deals that all
  // split alike are worth both of their games.
  const MeanShare alike = mean_share({50, 0, 50});
  const Interval of_deals = wilson_interval(50, 100);
  EXPECT_DOUBLE_EQ(alike.share, 0.5);
  EXPECT_DOUBLE_EQ(alike.interval.low, of_deals.low);
  EXPECT_DOUBLE_EQ(alike.interval.high, of_deals.high);
  const MeanShare split = mean_share({0, 100, 0});
  const Interval of_games = wilson_interval(100, 200);
  EXPECT_DOUBLE_EQ(split.interval.low, of_games.low);
  EXPECT_DOUBLE_EQ(split.interval.high, of_games.high);
  // Binomial deals: 25, 50, 25 of two independent games are worth them all.
  const MeanShare binomial = mean_share({25, 50, 25});
  EXPECT_DOUBLE_EQ(binomial.interval.low, of_games.low);
  // Deals less spread than independent games are worth no more than their games, and deals
  // never won are worth one game each.
  EXPECT_DOUBLE_EQ(mean_share({10, 80, 10}).interval.low, of_games.low);
  EXPECT_DOUBLE_EQ(mean_share({40, 0, 0}).interval.high, wilson_interval(0, 40).high);
}

TEST(Tournament, RefusesMergesWhoseSumsPassTheLargestNumberAndTooFewStrategies) {
  EXPECT_EQ(said(strategies_inconsistency({Strategy::first})), "it has fewer than two strategies");
  for (const char* where : {"deals' wins", "comparisons", "a cell"}) {
    SCOPED_TRACE(where);
    Tournament full = tournament_of(kThree, 2);
    Tournament one = full;
    if (where[0] == 'c') {
      full.comparisons[5].pairs.neither = UINT64_MAX;
      one.comparisons[5].pairs.neither = 1;
    } else if (where[0] == 'a') {
      full.cells[7].turn_sum = UINT64_MAX;
      one.cells[7].turn_sum = 1;
    } else {
      full.deal_wins[4][2] = UINT64_MAX;
      one.deal_wins[4][2] = 1;
    }
    const Tournament before = full;
    EXPECT_EQ(said(tournament_merge(one, full)),
              "their sums pass the largest number, 18446744073709551615");
    EXPECT_EQ(full, before);
  }
  Tournament short_of_rows = tournament_of(kThree, 2);
  short_of_rows.deal_wins.pop_back();
  EXPECT_EQ(said(tournament_inconsistency(short_of_rows)),
            "its deals' wins are not two for each strategy");
}

}  // namespace
