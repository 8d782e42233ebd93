// The figures drawn from tallies: percentiles, shares, intervals and the comparison's test.
#include "stats/tally.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

std::uint64_t turn_percentile(const Tally& tally, double share) {
  const auto rank = static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(tally.games)));
  std::uint64_t seen = 0;
  for (const auto& [turns, games] : tally.turn_counts) {
    seen += games;
    if (seen >= rank) return turns;
  }
  return tally.turn_max;
}

Interval wilson_interval(std::uint64_t count, std::uint64_t games) {
  Interval interval =
      wilson_interval_of_share(tally_share(count, games), static_cast<double>(games));
  // At a share of none or all, the bound on that side is exact, not a rounding away from it.
  if (count == 0) interval.low = 0.0;
  if (count == games) interval.high = 1.0;
  return interval;
}

Interval wilson_interval_of_share(double p, double n) {
  if (!(n > 0)) return {0.0, 1.0};
  constexpr double z = 1.959963984540054;  // the normal quantile of 97.5%
  const double denominator = 1 + z * z / n;
  const double centre = (p + z * z / (2 * n)) / denominator;
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denominator;
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

namespace {

// The continued fraction of the regularized incomplete beta function, by the modified
// Lentz method.
double beta_fraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  double c = 1.0;
  double d = 1.0 - (a + b) * x / (a + 1.0);
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1.0 / d;
  double fraction = d;
  for (int m = 1; m <= 100000; ++m) {
    const double m2 = 2.0 * m;
    double step = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
    d = 1.0 + step * d;
    c = 1.0 + step / c;
    d = 1.0 / (std::fabs(d) < kTiny ? kTiny : d);
    c = std::fabs(c) < kTiny ? kTiny : c;
    fraction *= d * c;
    step = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
    d = 1.0 + step * d;
    c = 1.0 + step / c;
    d = 1.0 / (std::fabs(d) < kTiny ? kTiny : d);
    c = std::fabs(c) < kTiny ? kTiny : c;
    const double change = d * c;
    fraction *= change;
    if (std::fabs(change - 1.0) < 1e-15) break;
  }
  return fraction;
}

// The regularized incomplete beta function I_x(a, b).
double incomplete_beta(double a, double b, double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_fraction(a, b, x) / a;
  return 1.0 - front * beta_fraction(b, a, 1.0 - x) / b;
}

}  // namespace

double mcnemar_p_value(std::uint64_t a_only, std::uint64_t b_only) {
  const std::uint64_t n = a_only + b_only;
  const std::uint64_t k = std::min(a_only, b_only);
  if (n == 0 || 2 * k == n) return 1.0;
  // P(X <= k) for X of Binomial(n, 1/2) is I_{1/2}(n - k, k + 1).
  const double tail =
      incomplete_beta(static_cast<double>(n - k), static_cast<double>(k) + 1.0, 0.5);
  return std::min(1.0, 2.0 * tail);
}

double mcnemar_log10_p_value(std::uint64_t a_only, std::uint64_t b_only) {
  const double p = mcnemar_p_value(a_only, b_only);
  const std::uint64_t n = a_only + b_only;
  const std::uint64_t k = std::min(a_only, b_only);
  // Below the least normal double the tail is worked out as a logarithm: its continued
  // fraction is the one that converges there, as 2k + 1 < n whenever the tail is that small.
  if (p >= DBL_MIN || 2 * k + 1 >= n) return std::log10(p);
  const double a = static_cast<double>(n - k);
  const double b = static_cast<double>(k) + 1.0;
  const double log_tail = std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                          (a + b) * std::log(0.5) + std::log(beta_fraction(a, b, 0.5) / a);
  return (std::log(2.0) + log_tail) / std::log(10.0);
}

PairedDifference paired_difference(const Comparison& pairs) {
  const std::uint64_t deals = pairs.both + pairs.a_only + pairs.b_only + pairs.neither;
  if (deals == 0) return {0.0, 0.0, 0.0};
  // Newcombe's score interval for paired shares: Wilson's interval of each share, joined
  // through the correlation of the two players' wins over the deals.
  const double won_a = tally_share(pairs.both + pairs.a_only, deals);
  const double won_b = tally_share(pairs.both + pairs.b_only, deals);
  const Interval a = wilson_interval(pairs.both + pairs.a_only, deals);
  const Interval b = wilson_interval(pairs.both + pairs.b_only, deals);
  const double both = static_cast<double>(pairs.both);
  const double a_only = static_cast<double>(pairs.a_only);
  const double b_only = static_cast<double>(pairs.b_only);
  const double neither = static_cast<double>(pairs.neither);
  // Each margin as a product of two factors, which keeps it finite for any counts.
  const double margins = std::sqrt((both + a_only) * (b_only + neither)) *
                         std::sqrt((both + b_only) * (a_only + neither));
  // Their correlation, a positive one less half the deals, as Newcombe has it, so that the
  // interval of a few deals won alike under both never closes up.
  double agree = both * neither - a_only * b_only;
  if (agree > 0) agree = std::max(0.0, agree - static_cast<double>(deals) / 2);
  const double phi = margins > 0 ? agree / margins : 0.0;
  const auto joined = [phi](double x, double y) {
    return std::sqrt(std::max(0.0, x * x - 2 * phi * x * y + y * y));
  };
  // The difference as one division of whole numbers, which a double holds exactly below
  // 2^53: the subtraction of the two shares would add the error of each to it.
  const double difference = (a_only - b_only) / static_cast<double>(deals);
  return {difference, std::max(-1.0, difference - joined(won_a - a.low, b.high - won_b)),
          std::min(1.0, difference + joined(a.high - won_a, won_b - b.low))};
}

double tally_share(std::uint64_t count, std::uint64_t games) {
  return games == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(games);
}
