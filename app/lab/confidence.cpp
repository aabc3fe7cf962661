/*
 * Computes 95% intervals for rates, means and their differences, and decides whether a difference
 * is significant. Rates go through the Wilson interval, and a difference of rates is built from
 * the two intervals already stored in its estimates. Means need Student's t: its quantile is found
 * by searching its distribution function, which rests on the incomplete beta function. With too
 * little data the interval is as wide as it can be for rates, and marked unknown for means.
 */
#include "app/lab/confidence.h"

#include <cmath>
#include <limits>

namespace gunrush::lab {
namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The continued fraction of the regularised incomplete beta function, evaluated by Lentz's
// method; it converges fast for x below (a + 1) / (a + b + 2), which the caller ensures.
double BetaContinuedFraction(double a, double b, double x) {
  // Lentz's method divides by these running terms, so one that comes too near zero is replaced by
  // a tiny number instead of causing a division by zero.
  constexpr double kTiny = 1e-300;
  constexpr double kEpsilon = 1e-15;
  const auto guard = [](double value) { return std::fabs(value) < kTiny ? kTiny : value; };
  double c = 1.0;
  double d = 1.0 / guard(1.0 - (a + b) * x / (a + 1.0));
  double fraction = d;
  // Each round applies two terms of the fraction, an even and an odd one. It ends once the odd
  // term changes the product by less than kEpsilon, or after 500 rounds.
  for (int m = 1; m <= 500; ++m) {
    const double step = 2.0 * m;
    const double even = m * (b - m) * x / ((a - 1.0 + step) * (a + step));
    d = 1.0 / guard(1.0 + even * d);
    c = guard(1.0 + even / c);
    fraction *= d * c;
    const double odd = -(a + m) * (a + b + m) * x / ((a + step) * (a + 1.0 + step));
    d = 1.0 / guard(1.0 + odd * d);
    c = guard(1.0 + odd / c);
    const double change = d * c;
    fraction *= change;
    if (std::fabs(change - 1.0) < kEpsilon) break;
  }
  return fraction;
}

double RegularizedIncompleteBeta(double a, double b, double x) {
  // The ends are answered directly, as the logarithms below are infinite there.
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  // Summed as logarithms, because the gamma function itself overflows a double for arguments above
  // about 171.
  const double logFront =
      std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
  if (x < (a + 1.0) / (a + b + 2.0)) {
    return std::exp(logFront) * BetaContinuedFraction(a, b, x) / a;
  }
  // Uses the symmetry I_x(a, b) = 1 - I_(1-x)(b, a). Swapping the arguments brings the fraction
  // back into the range where it converges fast.
  return 1.0 - std::exp(logFront) * BetaContinuedFraction(b, a, 1.0 - x) / b;
}

// The beta function gives the weight of both tails, so half of it is one tail. At t = 0 the
// argument is 1 and the result 0.5; with one degree of freedom and t = 1 the argument is 0.5, the
// tail 0.25 and the result 0.75.
double StudentCdf(double t, double degreesOfFreedom) {
  const double tail =
      0.5 * RegularizedIncompleteBeta(degreesOfFreedom / 2.0, 0.5,
                                      degreesOfFreedom / (degreesOfFreedom + t * t));
  return t >= 0.0 ? 1.0 - tail : tail;
}

// The centre is pulled from the observed rate towards one half, more strongly for few trials. For
// 5 of 10 the interval is about 0.24 to 0.76; for 10 of 10 it is about 0.72 to 1.
Interval WilsonInterval(int successes, int trials) {
  if (trials <= 0) return {0.0, 1.0};
  const double n = trials;
  const double p = successes / n;
  const double z2 = kZ95 * kZ95;
  const double shrink = 1.0 + z2 / n;
  const double centre = (p + z2 / (2.0 * n)) / shrink;
  const double half = kZ95 / shrink * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n));
  // Round-off must not push an end of an interval for 0 or n successes past the rate itself.
  return {std::fmax(0.0, std::fmin(p, centre - half)), std::fmin(1.0, std::fmax(p, centre + half))};
}

}  // namespace

double StudentQuantile(double p, double degreesOfFreedom) {
  // Written as negated comparisons so that NaN arguments are turned away as well.
  if (!(p > 0.0 && p < 1.0) || !(degreesOfFreedom > 0.0)) return kNotANumber;
  // The distribution is symmetric about 0, so the search below only needs to handle quantiles from
  // 0 upwards.
  if (p < 0.5) return -StudentQuantile(1.0 - p, degreesOfFreedom);
  double low = 0.0;
  // The upper end doubles until it passes the quantile, then bisection narrows the range. For p =
  // 0.975 and one degree of freedom, where the quantile is about 12.71, it goes 2, 4, 8, 16.
  double high = 2.0;
  while (StudentCdf(high, degreesOfFreedom) < p && high < 1e12) high *= 2.0;
  for (int i = 0; i < 200 && high - low > 1e-12 * high; ++i) {
    const double middle = 0.5 * (low + high);
    (StudentCdf(middle, degreesOfFreedom) < p ? low : high) = middle;
  }
  return 0.5 * (low + high);
}

ProportionEstimate EstimateProportion(int successes, int trials) {
  ProportionEstimate estimate;
  estimate.successes = successes;
  estimate.trials = trials;
  estimate.rate = trials > 0 ? static_cast<double>(successes) / trials : 0.0;
  estimate.interval = WilsonInterval(successes, trials);
  return estimate;
}

MeanEstimate EstimateMean(const std::vector<double>& values) {
  MeanEstimate estimate;
  estimate.count = static_cast<int>(values.size());
  if (values.empty()) {
    estimate.interval = {kNotANumber, kNotANumber, false};
    return estimate;
  }
  double sum = 0.0;
  for (const double value : values) sum += value;
  estimate.mean = sum / estimate.count;
  // One value has a mean but no spread, so the mean is kept and only the interval is unknown.
  if (estimate.count < 2) {
    estimate.interval = {kNotANumber, kNotANumber, false};
    return estimate;
  }
  double squares = 0.0;
  for (const double value : values) squares += (value - estimate.mean) * (value - estimate.mean);
  // Divides by n - 1, as the mean comes from the same values. For 1, 2, 3 the spread is 1 and the
  // interval about -0.48 to 4.48.
  estimate.spread = std::sqrt(squares / (estimate.count - 1));
  const double half = StudentQuantile(0.975, estimate.count - 1.0) * estimate.spread /
                      std::sqrt(static_cast<double>(estimate.count));
  estimate.interval = {estimate.mean - half, estimate.mean + half};
  return estimate;
}

Difference ProportionDifference(const ProportionEstimate& a, const ProportionEstimate& b) {
  Difference difference;
  difference.value = b.rate - a.rate;
  if (a.trials <= 0 || b.trials <= 0) {
    difference.interval = {-1.0, 1.0};
    return difference;
  }
  // Newcombe's hybrid score interval: each side's distance to its Wilson bound stands in for
  // that side's share of the spread of the difference.
  const double below = std::hypot(b.rate - b.interval.low, a.interval.high - a.rate);
  const double above = std::hypot(b.interval.high - b.rate, a.rate - a.interval.low);
  difference.interval = {difference.value - below, difference.value + above};
  difference.significant = difference.interval.low > 0.0 || difference.interval.high < 0.0;
  return difference;
}

Difference MeanDifference(const MeanEstimate& a, const MeanEstimate& b) {
  Difference difference;
  difference.value = b.mean - a.mean;
  if (a.count < 2 || b.count < 2) {
    difference.interval = {kNotANumber, kNotANumber, false};
    return difference;
  }
  const double shareA = a.spread * a.spread / a.count;
  const double shareB = b.spread * b.spread / b.count;
  const double standardError = std::sqrt(shareA + shareB);
  // Handled apart because the degrees of freedom below would be 0 divided by 0.
  if (standardError == 0.0) {
    // Both variants gave one value every time: the difference is exact.
    difference.interval = {difference.value, difference.value};
    difference.significant = difference.value != 0.0;
    return difference;
  }
  // Usually not a whole number, which StudentQuantile accepts. Two groups of 10 with equal spread
  // give 18; unequal spreads give fewer and so a wider interval.
  const double degreesOfFreedom =
      (shareA + shareB) * (shareA + shareB) /
      (shareA * shareA / (a.count - 1) + shareB * shareB / (b.count - 1));
  const double half = StudentQuantile(0.975, degreesOfFreedom) * standardError;
  difference.interval = {difference.value - half, difference.value + half};
  difference.significant = difference.interval.low > 0.0 || difference.interval.high < 0.0;
  return difference;
}

}  // namespace gunrush::lab
