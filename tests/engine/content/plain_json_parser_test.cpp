/*
 * Holds a quick JSON parser to the results of the general library parser. Text from fixed lists, a
 * seeded generator and the content files on disk goes through one check, which parses it both ways
 * and compares the two trees down to the bits of each float. Callers of that check say whether the
 * quick parser must take the text or may decline it. A separate list and the nesting test cover
 * text that it has to decline.
 */
#include "engine/content/plain_json_parser.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/json_file.h"

namespace eng {
namespace {

using nlohmann::json;

// Where two documents first differ in kind, value or bits; empty when they are the same. The
// library's own == would call 1u and 1 equal and compare floats by value.
std::string Difference(const json& a, const json& b, const std::string& path = "$") {
  // Settles kind first, so the switch below can read both sides as the type of a.
  if (a.type() != b.type()) return path + ": " + a.type_name() + " vs " + b.type_name();
  switch (a.type()) {
    case json::value_t::object: {
      if (a.size() != b.size()) return path + ": member counts differ";
      // The library's default object is a map sorted by key, so equal documents give their members
      // in the same order whatever order the text had. The size check above keeps y from running
      // past its end.
      for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x.key() != y.key()) return path + ": key " + x.key() + " vs " + y.key();
        if (std::string inner = Difference(*x, *y, path + "." + x.key()); !inner.empty()) {
          return inner;
        }
      }
      return {};
    }
    case json::value_t::array: {
      if (a.size() != b.size()) return path + ": lengths differ";
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::string inner = Difference(a[i], b[i], path + "[" + std::to_string(i) + "]");
            !inner.empty()) {
          return inner;
        }
      }
      return {};
    }
    case json::value_t::number_float:
      // Comparing bits tells -0.0 from 0.0, which == calls equal, and shows a last-place rounding
      // difference.
      if (std::bit_cast<std::uint64_t>(a.get<double>()) ==
          std::bit_cast<std::uint64_t>(b.get<double>())) {
        return {};
      }
      break;
    default:
      if (a == b) return {};
      break;
  }
  return path + ": " + a.dump() + " vs " + b.dump();
}

// What the general parser makes of the text, or nothing when it refuses it.
std::optional<json> General(const std::string& text) {
  // The library throws both for bad syntax and for a number too large for a double, such as 1e400.
  // Its common base class catches either.
  try {
    return json::parse(text);
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

// The property every case checks: accepted text reads exactly as the general parser reads it.
void ExpectReadAsGeneral(const std::string& text, bool mustAccept) {
  // Long documents are cut to 200 characters so that a failure message stays readable.
  SCOPED_TRACE(text.size() < 200 ? text : text.substr(0, 200) + "...");
  json plain;
  const bool accepted = PlainJsonParser::Parse(text, plain);
  if (mustAccept) {
    EXPECT_TRUE(accepted);
  }
  // Declining is a fair answer when mustAccept is false. When it is true, the failure has already
  // been recorded above.
  if (!accepted) return;
  const std::optional<json> general = General(text);
  // Must stop here on failure, because the next line dereferences the optional.
  ASSERT_TRUE(general.has_value()) << "accepted text the general parser refuses";
  EXPECT_EQ(Difference(plain, *general), "");
}

TEST(PlainJsonParser, ReadsEachKindOfValueAsTheGeneralParser) {
  // Many cases sit on a boundary. 18446744073709551615 is the largest unsigned 64-bit value and
  // one more has to become a float; -9223372036854775808 is the signed minimum and one less
  // becomes a float too. 9007199254740993.0 is 2^53 + 1, halfway between two doubles, so it tests
  // rounding to even. 1e-400 underflows to zero. With a repeated key the last value wins, so the
  // final case reads as {"k": 3}.
  const char* const cases[] = {"0",
                               "-0",
                               "7",
                               "-7",
                               "18446744073709551615",
                               "18446744073709551616",
                               "-9223372036854775808",
                               "-9223372036854775809",
                               "123456789012345678901234567890",
                               "0.5",
                               "-0.0",
                               "0.1",
                               "1e2",
                               "1E+2",
                               "1e-2",
                               "2.5e-3",
                               "0.30000000000000004",
                               "9007199254740993.0",
                               "1.7976931348623157e308",
                               "4.9e-324",
                               "1e-400",
                               "123456789.123456789e-5",
                               "1.00000000000000000000000001",
                               "  \t\r\n true \n",
                               "false",
                               "null",
                               R"("")",
                               R"("plain")",
                               R"("a\"b\\c\/d\be\ff\ng\rh\ti")",
                               "[]",
                               "{}",
                               "[1, [2, [3, []]], {}]",
                               R"({"b": 1, "a": [0.25, "x"], "c": {"d": null}})",
                               R"({"k": 1, "k": {"deep": [2]}})",
                               R"({"k": [1, 2], "k": 3})"};
  for (const char* text : cases) ExpectReadAsGeneral(text, true);
}

TEST(PlainJsonParser, DeclinesWhatItDoesNotRead) {
  const char* const cases[] = {"",
                               "   ",
                               "01",
                               "-",
                               "1.",
                               ".5",
                               "1e",
                               "1e+",
                               "+1",
                               "0x10",
                               "1e400",
                               "-1e400",
                               "NaN",
                               "tru",
                               "truex",
                               "nul",
                               "[1,]",
                               "[1 2]",
                               "{\"a\" 1}",
                               "{\"a\": 1,}",
                               "{a: 1}",
                               "{\"a\": 1} x",
                               "[1] [2]",
                               "\"unterminated",
                               "\"tab\there\"",
                               "\"\\x\"",
                               "\"\\u0041\"",
                               "\"caf\xc3\xa9\"",
                               "\xef\xbb\xbf{}",
                               "// comment\n{}"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    json out;
    EXPECT_FALSE(PlainJsonParser::Parse(text, out));
  }
  json out;
  // The explicit length of 4 keeps the NUL in the view. Built from the pointer alone, the view
  // would end after "[0]" and the text would be valid.
  EXPECT_FALSE(PlainJsonParser::Parse(std::string_view("[0]\0", 4), out)) << "a NUL after the end";
}

TEST(PlainJsonParser, NestingStopsWhereTheLoaderCapsIt) {
  // Three levels give "[[[]]]".
  const auto nested = [](int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
  };
  // The cap itself must be accepted and one level more refused, which pins the limit from both
  // sides.
  ExpectReadAsGeneral(nested(kMaxJsonNesting), true);
  json out;
  EXPECT_FALSE(PlainJsonParser::Parse(nested(kMaxJsonNesting + 1), out));
}

// Random numbers in every written form, random documents with random spacing, and each of them
// with one byte changed: whatever the quick reader accepts must read bit for bit as the general
// parser reads it.
class RandomText {
 public:
  // A fixed seed makes a failing run repeatable with the same build. The engine's sequence is set
  // by the standard but the distribution's is not, so another standard library may produce other
  // texts.
  explicit RandomText(std::uint32_t seed) : random_(seed) {}

  std::string Number() {
    std::string text = Pick(4) == 0 ? "-" : "";
    // A third of the numbers have a whole part of 0 and the rest have 1 to 24 digits, enough to
    // pass the 20 digits of the largest unsigned 64-bit value.
    const int whole = Pick(3) == 0 ? 0 : 1 + Pick(24);
    // The first digit must not be 0, since JSON forbids forms such as 01.
    text += whole == 0 ? "0" : Digits(whole, true);
    if (Pick(2) == 0) text += "." + Digits(1 + Pick(22), false);
    if (Pick(3) == 0) {
      text += Pick(2) == 0 ? "e" : "E";
      const int sign = Pick(3);
      if (sign == 1) text += "-";
      if (sign == 2) text += "+";
      // At most two exponent digits. The largest result is below 1e24 times 1e99, far inside the
      // range of a double, so each number can be required to parse.
      text += Digits(1 + Pick(2), false);
    }
    return text;
  }

  std::string Document(int depth) {
    // Beyond depth 4 only cases 3 to 5 remain, the ones without children, so the recursion ends
    // with at most five containers nested.
    switch (depth > 4 ? 3 + Pick(3) : Pick(6)) {
      case 0: {
        std::string text = "[" + Space();
        // Counts down so that i > 1 means another element follows. With three elements, commas
        // come after i = 3 and i = 2 and none after the last.
        for (int i = Pick(5); i > 0; --i)
          text += Document(depth + 1) + Space() + (i > 1 ? "," : "");
        return text + Space() + "]";
      }
      case 1:
      case 2: {
        std::string text = "{" + Space();
        for (int i = Pick(5); i > 0; --i) {
          // Keys come from a small set of pieces, so one object can repeat a key, and the parsers
          // must agree on which value stays.
          text +=
              Word() + Space() + ":" + Space() + Document(depth + 1) + (i > 1 ? "," : "") + Space();
        }
        return text + "}";
      }
      case 3:
        return Number();
      case 4:
        return Word();
      default: {
        const char* const literals[] = {"true", "false", "null"};
        return literals[Pick(3)];
      }
    }
  }

  std::string Mutated(std::string text) {
    // Pick(0) would ask for the range 0 to -1, which the distribution does not allow.
    if (text.empty()) return text;
    const char* const bytes = "{}[],:\"\\.-+eE0123456789 \x01\x7f\xc3";
    // The new byte can equal the old one or leave valid JSON, as when one digit replaces another,
    // so callers cannot expect a refusal.
    text[static_cast<std::size_t>(Pick(static_cast<int>(text.size())))] =
        bytes[Pick(static_cast<int>(std::char_traits<char>::length(bytes)))];
    return text;
  }

 private:
  // Both ends of the distribution are included, so Pick(4) gives 0 to 3. The count must be at
  // least 1.
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  std::string Digits(int count, bool leadingNonZero) {
    std::string digits;
    for (int i = 0; i < count; ++i) {
      digits += static_cast<char>('0' + (i == 0 && leadingNonZero ? 1 + Pick(9) : Pick(10)));
    }
    return digits;
  }

  std::string Word() {
    const char* const pieces[] = {"a", "key", "\\n", "\\\"", "\\/", " ", "Mesh_Torso", "\\t"};
    std::string text = "\"";
    // Joins 0 to 3 pieces, so empty strings occur. The escapes are spelled as JSON text, a
    // backslash and a letter, for the parser to decode. The 8 must match the length of the array.
    for (int i = Pick(4); i > 0; --i) text += pieces[Pick(8)];
    return text + "\"";
  }

  std::string Space() {
    // Runs of spaces longer than a word, and runs that mix in other spacing, too.
    const char* const spaces[] = {
        "", " ", "\n  ", "\t", "\r\n", "\n            ", "        ", "  \t \n      "};
    return spaces[Pick(8)];
  }

  std::mt19937 random_;
};

TEST(PlainJsonParser, RandomTextReadsAsTheGeneralParserReadsIt) {
  RandomText random(20240611);
  for (int i = 0; i < 20000; ++i) ExpectReadAsGeneral(random.Number(), true);
  for (int i = 0; i < 3000; ++i) {
    const std::string document = random.Document(0);
    ExpectReadAsGeneral(document, true);
    // Four separate one-byte changes of the same document, which may be declined but must not be
    // misread.
    for (int j = 0; j < 4; ++j) ExpectReadAsGeneral(random.Mutated(document), false);
  }
}

TEST(PlainJsonParser, ReadsEveryContentFileAsTheGeneralParser) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(GUNRUSH_CONTENT_DIR)) {
    if (entry.path().extension() != ".json") continue;
    // Binary mode keeps line endings as they are on disk.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    SCOPED_TRACE(entry.path().string());
    ExpectReadAsGeneral(bytes.str(), true);
    ++files;
  }
  // Without this, a directory holding no .json files would pass with nothing checked.
  EXPECT_GT(files, 0) << "no content found under " << GUNRUSH_CONTENT_DIR;
}

}  // namespace
}  // namespace eng
