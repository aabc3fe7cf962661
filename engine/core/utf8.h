#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng::utf8 {

// Stands in for every byte sequence that is not well-formed UTF-8 and every value that is not a
// Unicode scalar value.
inline constexpr char32_t kReplacement = U'\uFFFD';
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

// One decoded unit of a byte string: a code point, or a replacement for an ill-formed stretch.
struct Decoded {
  char32_t codePoint = kReplacement;
  // Bytes consumed, at least 1 unless the input was empty.
  std::size_t length = 0;
  bool valid = false;
};

// A Unicode scalar value: at most U+10FFFF and not a surrogate half.
constexpr bool IsScalarValue(char32_t codePoint) {
  return codePoint <= kMaxCodePoint && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

// Decodes the unit that starts at byte `offset`. Overlong forms, surrogates, values above
// U+10FFFF, stray continuation bytes and truncated sequences decode as kReplacement; the length
// then covers the longest prefix that could have begun a valid sequence (at least one byte), so a
// well-formed character after a broken one is never swallowed. An offset at or past the end gives
// length 0.
Decoded Decode(std::string_view text, std::size_t offset = 0);

// Appends the encoding of `codePoint`; values that are not scalar values append kReplacement.
void Append(std::string& out, char32_t codePoint);
std::string Encode(char32_t codePoint);

// The number of units Decode would step through: code points, each ill-formed stretch counting
// as one.
std::size_t CountCodePoints(std::string_view text);
bool IsValid(std::string_view text);
// The text with every ill-formed stretch replaced by kReplacement; well-formed text is unchanged.
std::string Sanitized(std::string_view text);
std::u32string DecodeAll(std::string_view text);

// The byte offset at which unit `index` starts; the size of the text when index is past the end.
std::size_t ByteOffsetOf(std::string_view text, std::size_t index);
// The byte length of the last unit, 0 for empty text. Never cuts inside a multi-byte character,
// and agrees with Decode on where ill-formed stretches begin.
std::size_t LastUnitLength(std::string_view text);
// Removes the last unit (one whole code point); false when the text was empty.
bool RemoveLastCodePoint(std::string& text);
// The first `maxCodePoints` units of the text.
std::string_view Truncated(std::string_view text, std::size_t maxCodePoints);

}  // namespace eng::utf8
