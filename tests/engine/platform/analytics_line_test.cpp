/*
 * Checks the text made by FormatAnalyticsLine and FormatUtcTimestamp, mostly by parsing a line
 * back with a JSON library and comparing the values. The cases cover awkward bytes in names and
 * values, the order and types of parameters, an empty set, and UTC times around a leap day and the
 * epoch. Parse also checks that a line holds no raw newline, which would split one record in two.
 */
#include "engine/platform/analytics_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/json_text.h"

namespace {

using eng::AnalyticsParameters;
using std::chrono::milliseconds;
using std::chrono::system_clock;

system_clock::time_point AtMillis(std::int64_t sinceEpoch) {
  return system_clock::time_point(milliseconds(sinceEpoch));
}

// Ordered parsing, so the test sees the parameters in the order the line has them.
nlohmann::ordered_json Parse(const std::string& line) {
  EXPECT_EQ(line.find('\n'), std::string::npos) << "a JSON line must not span lines";
  return nlohmann::ordered_json::parse(line);
}

// Input bytes and the text a JSON reader should get back; the two differ where the input is not
// valid UTF-8.
struct AwkwardCase {
  const char* label;
  std::string raw;
  std::string parsedBack;
};

TEST(AnalyticsLine, AwkwardStringsParseBackAsJson) {
  // The UTF-8 bytes of U+FFFD, the replacement character. The cases expect one for each byte that
  // fits no valid character, so the three bytes of a surrogate half give three, while a quote
  // after a cut character survives.
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<AwkwardCase> cases = {
      {"quotes", "say \"hi\"", "say \"hi\""},
      {"newlines", "line1\nline2\r\n", "line1\nline2\r\n"},
      {"backslashes", "C:\\games\\\\x\\", "C:\\games\\\\x\\"},
      {"control characters", std::string("\x01\x1f\t\b\f", 5) + std::string(1, '\0') + "end",
       std::string("\x01\x1f\t\b\f", 5) + std::string(1, '\0') + "end"},
      {"Cyrillic", "Mr.Пер4ик", "Mr.Пер4ик"},
      {"four-byte character", "gg \xF0\x9F\x94\xA5", "gg \xF0\x9F\x94\xA5"},
      {"line separators", "a\u2028b\u2029c", "a\u2028b\u2029c"},
      {"stray bytes", "\xFF\xFEok", fffd + fffd + "ok"},
      {"cut inside a character", "Пер\xD0", "Пер" + fffd},
      {"cut before a quote", "\xD0\"", fffd + "\""},
      {"surrogate half", "\xED\xA0\x80!", fffd + fffd + fffd + "!"},
      {"overlong slash", "\xC0\xAF", fffd + fffd},
  };
  for (const AwkwardCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The same text serves as event name, key and value, so the three places are checked for
    // escaping together.
    const AnalyticsParameters params{{c.raw, c.raw}, {"plain", "x"}};
    const std::string line = eng::FormatAnalyticsLine(c.raw, params, AtMillis(0));
    nlohmann::ordered_json parsed;
    ASSERT_NO_THROW(parsed = Parse(line)) << line;
    EXPECT_EQ(parsed["event"], c.parsedBack);
    // Must come before the lookup below, since indexing a non-const JSON object with a missing key
    // would insert a null.
    ASSERT_TRUE(parsed["params"].contains(c.parsedBack)) << line;
    EXPECT_EQ(parsed["params"][c.parsedBack], c.parsedBack);
    EXPECT_EQ(parsed["params"]["plain"], "x");
  }
}

TEST(AnalyticsLine, ParametersKeepTheirOrderAndTypes) {
  AnalyticsParameters params{
      {"level_number", 1}, {"level_count", 0}, {"level_loop", 0}, {"level_name", "Level_1"}};
  params.Set("time", std::int64_t{59});
  params.Set("result", "lose");
  params.Set("level_count", 4);  // replaced in place, as a map would
  // The far end of the 64-bit range shows that the number is not narrowed on the way.
  params.Set("big", std::numeric_limits<std::int64_t>::min());

  const auto parsed = Parse(eng::FormatAnalyticsLine("level_finish", params, AtMillis(0)));
  ASSERT_EQ(std::vector<std::string>({"event", "params", "time"}),
            std::vector<std::string>({parsed.begin().key(), std::next(parsed.begin()).key(),
                                      std::next(parsed.begin(), 2).key()}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed["params"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"level_number", "level_count", "level_loop",
                                            "level_name", "time", "result", "big"}));
  EXPECT_EQ(parsed["params"]["level_number"], 1);
  EXPECT_EQ(parsed["params"]["level_count"], 4);
  EXPECT_TRUE(parsed["params"]["level_name"].is_string());
  EXPECT_EQ(parsed["params"]["result"], "lose");
  EXPECT_EQ(parsed["params"]["big"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  // Four parameters at the start and three new names; setting `level_count` again adds none.
  EXPECT_EQ(params.Size(), 7u);
}

TEST(AnalyticsLine, EmptyParametersGiveAnEmptyObject) {
  const auto parsed = Parse(eng::FormatAnalyticsLine("ping", {}, AtMillis(0)));
  EXPECT_TRUE(parsed["params"].is_object());
  EXPECT_TRUE(parsed["params"].empty());
}

TEST(AnalyticsLine, TimestampsAreUtcWithMilliseconds) {
  struct Case {
    std::int64_t millis;
    const char* text;
  };
  // For -1, rounding towards zero would give second 0 with -1 ms left over; flooring gives the
  // second before it and 999 ms.
  const std::vector<Case> cases = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1709251199999, "2024-02-29T23:59:59.999Z"},  // leap day
      {1709251200000, "2024-03-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},  // before the epoch: floored, not truncated
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::FormatUtcTimestamp(AtMillis(c.millis)), c.text);
  }
  const auto parsed = Parse(eng::FormatAnalyticsLine("e", {}, AtMillis(1709251200000)));
  EXPECT_EQ(parsed["time"], "2024-03-01T00:00:00.000Z");
}

}  // namespace
