/*
 * Checks the lab's statistics against reference values: intervals for a win rate, Student's t
 * quantiles, and differences between two rates or two means. Estimates are built first and then
 * handed in pairs to a difference, which counts as significant when its interval lies wholly on
 * one side of zero. Inputs with too little data, such as no trials or a single value, must come
 * out as not significant.
 */
#include "app/lab/confidence.h"

#include <gtest/gtest.h>

namespace gunrush::lab {
namespace {

// The reference values carry about four decimals, so they are off by up to 0.00005 themselves;
// this leaves ten times that.
constexpr double kTolerance = 5e-4;

TEST(Confidence, WilsonIntervalsOnKnownCounts) {
  struct Case {
    int successes;
    int trials;
    double low;
    double high;
  };
  // Worked out by hand from the score interval's formula at z = 1.96.
  const Case cases[] = {{0, 10, 0.0, 0.2775},      {10, 10, 0.7225, 1.0},
                        {50, 100, 0.4038, 0.5962}, {81, 100, 0.7222, 0.8749},
                        {1, 2, 0.0945, 0.9055},    {0, 0, 0.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.successes) + "/" + std::to_string(c.trials));
    // For 50/100 the centre stays at 0.5 and the half width is 1.96 * sqrt(0.0025 + 0.000096) /
    // 1.0384 = 0.0962, giving 0.4038 to 0.5962.
    const ProportionEstimate estimate = EstimateProportion(c.successes, c.trials);
    EXPECT_NEAR(estimate.interval.low, c.low, kTolerance);
    EXPECT_NEAR(estimate.interval.high, c.high, kTolerance);
    // Equality must pass: at 0/10 the low end is the rate itself, and at 10/10 the high end is.
    EXPECT_LE(estimate.interval.low, estimate.rate);
    EXPECT_GE(estimate.interval.high, estimate.rate);
  }
}

TEST(Confidence, StudentQuantilesMatchTheTables) {
  EXPECT_NEAR(StudentQuantile(0.975, 1), 12.7062, kTolerance);
  EXPECT_NEAR(StudentQuantile(0.975, 8), 2.3060, kTolerance);
  EXPECT_NEAR(StudentQuantile(0.975, 30), 2.0423, kTolerance);
  EXPECT_NEAR(StudentQuantile(0.975, 1e7), kZ95, kTolerance);
  EXPECT_NEAR(StudentQuantile(0.025, 9), -2.2622, kTolerance);
  // Welch's formula seldom gives whole degrees of freedom, so the quantile has to work for
  // fractions too.
  EXPECT_NEAR(StudentQuantile(0.975, 4.5), 2.6589, kTolerance)
      << "degrees of freedom between tables";
}

TEST(Confidence, ProportionDifferenceIsSignificantOnlyWhenItsIntervalLeavesOutZero) {
  // Newcombe's own worked example: 56/70 against 48/80 gives 0.0524 to 0.3339.
  const Difference published =
      ProportionDifference(EstimateProportion(48, 80), EstimateProportion(56, 70));
  // The difference is the second argument minus the first: 56/70 - 48/80 = 0.8 - 0.6.
  EXPECT_NEAR(published.value, 0.2, 1e-12);
  EXPECT_NEAR(published.interval.low, 0.0524, kTolerance);
  EXPECT_NEAR(published.interval.high, 0.3339, kTolerance);
  EXPECT_TRUE(published.significant);

  const Difference clear =
      ProportionDifference(EstimateProportion(50, 100), EstimateProportion(80, 100));
  // The low end joins the two single intervals: 0.3 - sqrt((0.8 - 0.7112)^2 + (0.5962 - 0.5)^2) =
  // 0.1691.
  EXPECT_NEAR(clear.interval.low, 0.1691, kTolerance);
  EXPECT_NEAR(clear.interval.high, 0.4170, kTolerance);
  EXPECT_TRUE(clear.significant);

  const Difference unclear =
      ProportionDifference(EstimateProportion(50, 100), EstimateProportion(52, 100));
  EXPECT_NEAR(unclear.interval.low, -0.1165, kTolerance);
  EXPECT_NEAR(unclear.interval.high, 0.1554, kTolerance);
  EXPECT_FALSE(unclear.significant);

  const Difference worse =
      ProportionDifference(EstimateProportion(80, 100), EstimateProportion(50, 100));
  EXPECT_TRUE(worse.significant) << "a drop is as significant as a rise";
  EXPECT_LT(worse.interval.high, 0.0);

  EXPECT_FALSE(ProportionDifference(EstimateProportion(0, 0), EstimateProportion(5, 5)).significant)
      << "a level that one variant never played tells nothing";
}

TEST(Confidence, MeansAndWelchDifferences) {
  const MeanEstimate a = EstimateMean({10, 11, 12, 13, 14});
  const MeanEstimate b = EstimateMean({20, 21, 22, 23, 24});
  EXPECT_DOUBLE_EQ(a.mean, 12.0);
  EXPECT_NEAR(a.spread, 1.5811, kTolerance);
  // t(0.975, 4) = 2.7764; standard error sqrt(2.5 / 5).
  EXPECT_NEAR(a.interval.low, 12.0 - 2.7764 * 0.70711, kTolerance);
  // Equal spreads and counts: 8 degrees of freedom, standard error 1.
  const Difference clear = MeanDifference(a, b);
  EXPECT_NEAR(clear.interval.low, 10.0 - 2.3060, kTolerance);
  EXPECT_NEAR(clear.interval.high, 10.0 + 2.3060, kTolerance);
  EXPECT_TRUE(clear.significant);

  // Means of 5 and 6 with a spread of 4 each: the standard error is 3.27, so the interval reaches
  // about 9 to either side of 1.
  EXPECT_FALSE(MeanDifference(EstimateMean({1, 5, 9}), EstimateMean({2, 6, 10})).significant);

  const MeanEstimate single = EstimateMean({7});
  EXPECT_DOUBLE_EQ(single.mean, 7.0);
  // One value leaves zero degrees of freedom and hence no spread, and a difference built on it
  // inherits the unknown interval.
  EXPECT_FALSE(single.interval.known);
  EXPECT_FALSE(MeanDifference(single, b).significant);
  EXPECT_FALSE(MeanDifference(single, b).interval.known);

  // With both spreads zero Welch's degrees of freedom would be 0/0, so this input needs its own
  // path; the interval shrinks to the point 1.
  const Difference exact = MeanDifference(EstimateMean({3, 3}), EstimateMean({4, 4}));
  EXPECT_TRUE(exact.significant) << "no spread at all: any change is real";
  EXPECT_DOUBLE_EQ(exact.interval.low, 1.0);
}

}  // namespace
}  // namespace gunrush::lab
