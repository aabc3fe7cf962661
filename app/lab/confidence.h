#pragma once

#include <vector>

namespace gunrush::lab {

// Confidence intervals for the balance lab, all at 95%. Rates use Wilson's score interval, which
// stays inside [0, 1] and keeps its coverage for rates near 0 or 1 and for a handful of matches,
// where the textbook normal interval collapses to a point; differences of rates use Newcombe's
// interval built from the two Wilson intervals. Means use Student's t, differences of means
// Welch's t with the Welch-Satterthwaite degrees of freedom, since two variants rarely share a
// spread. A difference is significant when its interval leaves out 0.

// The two-sided 95% quantile of the standard normal distribution.
inline constexpr double kZ95 = 1.959963984540054;

struct Interval {
  double low = 0.0;
  double high = 0.0;
  // False when the data cannot bound the value (a mean of fewer than two matches).
  bool known = true;
};

struct ProportionEstimate {
  int successes = 0;
  int trials = 0;
  double rate = 0.0;  // 0 when there are no trials
  Interval interval;  // [0, 1] when there are no trials
};

struct MeanEstimate {
  int count = 0;
  double mean = 0.0;
  double spread = 0.0;  // sample standard deviation
  Interval interval;
};

// The change from a first variant A to a second B: B minus A.
struct Difference {
  double value = 0.0;
  Interval interval;
  bool significant = false;
};

ProportionEstimate EstimateProportion(int successes, int trials);
MeanEstimate EstimateMean(const std::vector<double>& values);
Difference ProportionDifference(const ProportionEstimate& a, const ProportionEstimate& b);
Difference MeanDifference(const MeanEstimate& a, const MeanEstimate& b);

// The p-quantile of Student's t distribution with `degreesOfFreedom` (any real value above 0).
double StudentQuantile(double p, double degreesOfFreedom);

}  // namespace gunrush::lab
