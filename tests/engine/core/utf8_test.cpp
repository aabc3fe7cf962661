/*
 * Pins down how UTF-8 text is cut into units, where a unit is either one well-formed sequence or
 * one broken stretch of bytes. The first tests settle what decoding and encoding yield for single
 * units. The later ones check that counting, sanitizing, truncating and removing from the end cut
 * the same bytes in the same places. Ill-formed input is expected to give a replacement character
 * and a length, not a failure, so a caller can always step on.
 */
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

struct DecodeCase {
  std::string bytes;
  char32_t codePoint;
  std::size_t length;
  bool valid;
};

TEST(Utf8, DecodesWellFormedAndRejectsIllFormedSequences) {
  // The length of a broken unit tells the reader where to resume. An illegal sequence gives up
  // only its first byte, so C0 80 is read as two units, while a truncated one that was legal so
  // far is skipped whole, so E2 82 has length 2. The literal before "A" is split because a hex
  // escape would otherwise swallow the A as another digit.
  const std::vector<DecodeCase> cases = {
      {"A", U'A', 1, true},
      {"\xD0\x9F", U'\u041F', 2, true},              // П
      {"\xE2\x82\xAC", U'\u20AC', 3, true},          // €
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},  // emoji
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
      {"\xC0\x80", utf8::kReplacement, 1, false},          // overlong NUL
      {"\xE0\x80\x80", utf8::kReplacement, 1, false},      // overlong three-byte form
      {"\xED\xA0\x80", utf8::kReplacement, 1, false},      // surrogate half
      {"\xF4\x90\x80\x80", utf8::kReplacement, 1, false},  // past U+10FFFF
      {"\xE2\x82", utf8::kReplacement, 2, false},          // truncated at the end
      {"\xE2\x82"
       "A",
       utf8::kReplacement, 2, false},          // truncated before a character
      {"\x80", utf8::kReplacement, 1, false},  // stray continuation
      {"\xFF", utf8::kReplacement, 1, false},
  };
  for (const DecodeCase& c : cases) {
    const utf8::Decoded unit = utf8::Decode(c.bytes);
    EXPECT_EQ(unit.codePoint, c.codePoint) << testing::PrintToString(c.bytes);
    EXPECT_EQ(unit.length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(unit.valid, c.valid) << testing::PrintToString(c.bytes);
  }
  // An offset at or past the end gives length 0, so a loop that advances by the length must test
  // for the end itself.
  EXPECT_EQ(utf8::Decode("", 0).length, 0u);
  EXPECT_EQ(utf8::Decode("ab", 5).length, 0u);
}

TEST(Utf8, EncodingRoundTripsAndReplacesNonScalarValues) {
  // Besides ordinary text, the string holds both sides of the step from one to two bytes (U+007F,
  // U+0080), the last three-byte value and the last code point of all.
  const std::u32string codePoints = U"Пер4ик €\U0001F600\u007F\u0080\uFFFF\U0010FFFF";
  std::string encoded;
  for (const char32_t c : codePoints) utf8::Append(encoded, c);
  EXPECT_TRUE(utf8::IsValid(encoded));
  EXPECT_EQ(utf8::DecodeAll(encoded), codePoints);
  EXPECT_EQ(utf8::CountCodePoints(encoded), codePoints.size());
  // D800 is a surrogate and 110000 lies one past the last code point, so both are encoded as
  // U+FFFD, whose bytes are EF BF BD.
  EXPECT_EQ(utf8::Encode(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8::Encode(0x110000), "\xEF\xBF\xBD");
}

TEST(Utf8, SanitizedReplacesEachBrokenStretchOnceAndKeepsGoodText) {
  EXPECT_EQ(utf8::Sanitized("Пер4ик"), "Пер4ик");
  EXPECT_EQ(utf8::Sanitized("a\xE2\x82"
                            "b"),
            "a\uFFFD"
            "b");
  // Two replacements, because neither byte can belong to a sequence with the other; a truncated
  // stretch such as E2 82 above gives just one.
  EXPECT_EQ(utf8::Sanitized("\xC0\x80"), "\uFFFD\uFFFD");
  EXPECT_EQ(utf8::Sanitized("\xD0"), "\uFFFD");
  EXPECT_EQ(utf8::CountCodePoints("a\xE2\x82"
                                  "b"),
            3u);
  EXPECT_FALSE(utf8::IsValid("ab\xFF"));
}

TEST(Utf8, RemoveLastCodePointTakesOneWholeUnit) {
  struct Case {
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"Пер4ик", "Пер4и"},
      {"a\xF0\x9F\x98\x80", "a"},
      {"x", ""},
      {"\xC3\xA9\xA9", "\xC3\xA9"},  // a stray continuation after é goes alone
      {"a\xE2\x82", "a"},            // a truncated sequence goes as one
      {"\xE0\x80", "\xE0"},          // the lead byte of a broken sequence stands alone
      {"\x80\x80\x80\x80\x80", "\x80\x80\x80\x80"},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    EXPECT_TRUE(utf8::RemoveLastCodePoint(text)) << testing::PrintToString(c.before);
    EXPECT_EQ(text, c.after) << testing::PrintToString(c.before);
  }
  std::string empty;
  EXPECT_FALSE(utf8::RemoveLastCodePoint(empty));
}

// Removing from the back must agree with decoding from the front, or a renderer and an editor
// would disagree on what one character is.
TEST(Utf8, RemovingFromTheBackAgreesWithDecodingFromTheFront) {
  const std::vector<std::string> texts = {
      "Пер4ик",        "\xF0\x9F\x98\x80\xF0\x9F", "\xE2\x82\xE2\x82\xAC\xAC",
      "\xED\xA0\x80z", "\xF4\x90\x80\x80\xC3",     "a\x80\xBF\xC2\xA9\xF0\x90\x8D"};
  for (const std::string& original : texts) {
    std::string text = original;
    // Counts broken units too, so it must fall by exactly one for each removal and end at 0.
    std::size_t expected = utf8::CountCodePoints(text);
    while (!text.empty()) {
      const std::size_t length = utf8::LastUnitLength(text);
      // The last unit read forwards starts exactly where the backward step says.
      EXPECT_EQ(utf8::Decode(text, text.size() - length).length, length)
          << testing::PrintToString(text);
      // Asserted and not merely expected, since a removal that did nothing would keep this loop
      // running for ever.
      ASSERT_TRUE(utf8::RemoveLastCodePoint(text));
      EXPECT_EQ(utf8::CountCodePoints(text), --expected) << testing::PrintToString(original);
    }
    EXPECT_EQ(expected, 0u);
  }
}

TEST(Utf8, OffsetsAndTruncationCountCodePoints) {
  const std::string text = "Пер4ик";
  EXPECT_EQ(utf8::ByteOffsetOf(text, 0), 0u);
  // Each Cyrillic letter takes two bytes and the digit one, so three letters end at byte 6 and the
  // digit at byte 7. An index past the end, such as 99 below, is held to the size of the text.
  EXPECT_EQ(utf8::ByteOffsetOf(text, 3), 6u);
  EXPECT_EQ(utf8::ByteOffsetOf(text, 4), 7u);
  EXPECT_EQ(utf8::ByteOffsetOf(text, 99), text.size());
  EXPECT_EQ(utf8::Truncated(text, 3), "Пер");
  EXPECT_EQ(utf8::Truncated(text, 10), text);
}

}  // namespace
}  // namespace eng
