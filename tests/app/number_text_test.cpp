/*
 * Fixes which texts count as numbers and what a refusal leaves behind. ReadWholeNumber and
 * ReadDecimalNumber give a verdict that tells a malformed text from a number the target cannot
 * hold, and write the target on success. The option readers turn those verdicts into a message for
 * the user and return nothing when the value was taken. Their tests reuse one target through all
 * the refusals, so a stray write would show.
 */
#include "app/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gunrush {
namespace {

// The whole text has to be digits with at most a leading minus; spaces, a plus, hex and exponents
// are refused. 2147483647 is the largest 32-bit int and is read, while 99999999999 is well formed
// but too large and gets the other verdict.
TEST(NumberText, TakesPlainDecimalWholeNumbersOnly) {
  struct Case {
    std::string text;
    NumberText read;
    int value;
  };
  for (const Case& c : std::vector<Case>{{"5", NumberText::kRead, 5},
                                         {"-3", NumberText::kRead, -3},
                                         {"2147483647", NumberText::kRead, 2147483647},
                                         {"99999999999", NumberText::kOutOfRange, 0},
                                         {"-99999999999", NumberText::kOutOfRange, 0},
                                         {"3x", NumberText::kNotANumber, 0},
                                         {" 5", NumberText::kNotANumber, 0},
                                         {"5 ", NumberText::kNotANumber, 0},
                                         {"+5", NumberText::kNotANumber, 0},
                                         {"0x10", NumberText::kNotANumber, 0},
                                         {"1e3", NumberText::kNotANumber, 0},
                                         {"", NumberText::kNotANumber, 0}}) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // Set anew for each case, so a value left over from an earlier row cannot make a later one
    // pass.
    int value = 0;
    EXPECT_EQ(ReadWholeNumber(c.text, value), c.read);
    EXPECT_EQ(value, c.value) << "a refused text leaves the target alone";
  }
  // For an unsigned target the minus itself is refused, so "-1" does not wrap round to
  // 18446744073709551615, which is the largest value accepted.
  std::uint64_t seed = 0;
  EXPECT_EQ(ReadWholeNumber("-1", seed), NumberText::kNotANumber);
  EXPECT_EQ(ReadWholeNumber("18446744073709551615", seed), NumberText::kRead);
}

TEST(NumberText, TakesFiniteDecimalNotationOnly) {
  struct Case {
    std::string text;
    NumberText read;
    double value;
  };
  // A digit on one side of the point is enough, so ".5" and "5." are read and "." is not. Overflow
  // (1e999) and underflow (1e-999) are both out of range. The hex, inf, nan, plus and
  // leading-space rows are forms that strtod would take.
  for (const Case& c : std::vector<Case>{{"5", NumberText::kRead, 5.0},
                                         {"2.5", NumberText::kRead, 2.5},
                                         {".5", NumberText::kRead, 0.5},
                                         {"1e3", NumberText::kRead, 1000.0},
                                         {"-2.5", NumberText::kRead, -2.5},
                                         {"5.", NumberText::kRead, 5.0},
                                         {"2E-1", NumberText::kRead, 0.2},
                                         {"1e999", NumberText::kOutOfRange, 0.0},
                                         {"1e-999", NumberText::kOutOfRange, 0.0},
                                         {".", NumberText::kNotANumber, 0.0},
                                         {"-", NumberText::kNotANumber, 0.0},
                                         {"5e", NumberText::kNotANumber, 0.0},
                                         {"e5", NumberText::kNotANumber, 0.0},
                                         {"1,5", NumberText::kNotANumber, 0.0},
                                         {" 5", NumberText::kNotANumber, 0.0},
                                         {"5 ", NumberText::kNotANumber, 0.0},
                                         {"+5", NumberText::kNotANumber, 0.0},
                                         {"0x1p3", NumberText::kNotANumber, 0.0},
                                         {"inf", NumberText::kNotANumber, 0.0},
                                         {"nan", NumberText::kNotANumber, 0.0},
                                         {"abc", NumberText::kNotANumber, 0.0},
                                         {"", NumberText::kNotANumber, 0.0}}) {
    SCOPED_TRACE("\"" + c.text + "\"");
    double value = 0.0;
    EXPECT_EQ(ReadDecimalNumber(c.text, value), c.read);
    // Exact comparison works even for 2E-1, because the text and the literal 0.2 round to the same
    // nearest double.
    EXPECT_EQ(value, c.value);
  }
}

TEST(NumberText, OptionMessagesNameTheRangeAndTheFault) {
  int matches = 1;
  EXPECT_EQ(ReadWholeOption("--matches", "99999999999", 1, 2147483647, matches),
            "--matches needs a whole number from 1 to 2147483647; \"99999999999\" is out of range");
  // A number below the minimum gets the same wording as one too large for an int.
  EXPECT_EQ(ReadWholeOption("--matches", "0", 1, 2147483647, matches),
            "--matches needs a whole number from 1 to 2147483647; \"0\" is out of range");
  EXPECT_EQ(ReadWholeOption("--matches", "3x", 1, 2147483647, matches),
            "--matches needs a whole number from 1 to 2147483647; \"3x\" is not one");
  EXPECT_EQ(ReadWholeOption("--matches", "", 1, 2147483647, matches),
            "--matches needs a whole number from 1 to 2147483647; none was given");
  // No message means success, and the target then holds the new value.
  EXPECT_FALSE(ReadWholeOption("--matches", "7", 1, 2147483647, matches));
  EXPECT_EQ(matches, 7);

  double seconds = 300.0;
  // These fail for different reasons, zero, sign, form and overflow, but share the start of the
  // message. rfind with position 0 matches at the very beginning and nowhere else.
  for (const char* bad : {"0", "-1", "abc", " 5", "0x1p3", "1e999"}) {
    SCOPED_TRACE(bad);
    const auto message = ReadSecondsOption("--time-limit", bad, seconds);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->rfind("--time-limit needs a number of seconds above 0", 0), 0u) << *message;
  }
  // Six refusals later the limit is still the 300 it started with.
  EXPECT_EQ(seconds, 300.0);
  EXPECT_FALSE(ReadSecondsOption("--time-limit", "2.5", seconds));
  EXPECT_EQ(seconds, 2.5);
}

}  // namespace
}  // namespace gunrush
