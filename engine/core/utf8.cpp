/*
 * Converts between UTF-8 bytes and code points without failing on broken input. Decode does the
 * reading: it classifies the lead byte, checks each continuation byte and reports how many bytes
 * it used. Counting, validating, sanitising and truncating all step through the text by that
 * length, so they agree on where units begin. Their loops end because Decode uses at least one
 * byte at any offset inside the text.
 */
#include "engine/core/utf8.h"

namespace eng::utf8 {
namespace {

constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationTag = 0x80;

bool IsContinuation(unsigned char byte) { return (byte & kContinuationMask) == kContinuationTag; }

// What a lead byte promises: how many continuation bytes follow, the range the first of them must
// fall in (narrower than 80..BF where that range would allow overlong forms, surrogates or values
// past U+10FFFF), and the payload bits of the lead itself.
struct LeadInfo {
  int continuations = -1;  // -1: not a lead byte
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  char32_t payload = 0;
};

// C0 and C1 are refused because they could only begin overlong forms of values below 0x80, and F5
// and above would exceed U+10FFFF. The narrowed second bytes do the same job one step later: ED A0
// would start at the surrogate D800, so ED stops at 9F.
LeadInfo ClassifyLead(unsigned char lead) {
  if (lead < 0x80) return {0, 0x80, 0xBF, lead};
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF, static_cast<char32_t>(lead & 0x1F)};
  if (lead >= 0xE0 && lead <= 0xEF) {
    const char32_t payload = lead & 0x0F;
    if (lead == 0xE0) return {2, 0xA0, 0xBF, payload};
    if (lead == 0xED) return {2, 0x80, 0x9F, payload};
    return {2, 0x80, 0xBF, payload};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const char32_t payload = lead & 0x07;
    if (lead == 0xF0) return {3, 0x90, 0xBF, payload};
    if (lead == 0xF4) return {3, 0x80, 0x8F, payload};
    return {3, 0x80, 0xBF, payload};
  }
  return {};
}

}  // namespace

Decoded Decode(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return {kReplacement, 0, false};
  const auto lead = static_cast<unsigned char>(text[offset]);
  const LeadInfo info = ClassifyLead(lead);
  if (info.continuations < 0) return {kReplacement, 1, false};
  char32_t codePoint = info.payload;
  for (int i = 1; i <= info.continuations; ++i) {
    const std::size_t at = offset + static_cast<std::size_t>(i);
    // The length is i, the bytes accepted so far. The offending byte is left for the next call: E2
    // 82 41 gives a replacement of length 2, then the letter at 41.
    if (at >= text.size()) return {kReplacement, static_cast<std::size_t>(i), false};
    const auto byte = static_cast<unsigned char>(text[at]);
    const unsigned char min = i == 1 ? info.secondMin : 0x80;
    const unsigned char max = i == 1 ? info.secondMax : 0xBF;
    if (byte < min || byte > max) return {kReplacement, static_cast<std::size_t>(i), false};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    codePoint = (codePoint << 6) | static_cast<char32_t>(byte & 0x3F);
  }
  return {codePoint, static_cast<std::size_t>(info.continuations) + 1, true};
}

void Append(std::string& out, char32_t codePoint) {
  // Replacing bad values first also bounds the last branch below, whose lead byte can then be at
  // most F4.
  if (!IsScalarValue(codePoint)) codePoint = kReplacement;
  const auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

std::string Encode(char32_t codePoint) {
  std::string out;
  Append(out, codePoint);
  return out;
}

std::size_t CountCodePoints(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += Decode(text, at).length) ++count;
  return count;
}

bool IsValid(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Decoded unit = Decode(text, at);
    if (!unit.valid) return false;
    at += unit.length;
  }
  return true;
}

std::string Sanitized(std::string_view text) {
  std::string out;
  // Only a first guess at the size: one bad byte grows into the three bytes of kReplacement.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Decoded unit = Decode(text, at);
    if (unit.valid) {
      out.append(text.substr(at, unit.length));
    } else {
      Append(out, kReplacement);
    }
    at += unit.length;
  }
  return out;
}

std::u32string DecodeAll(std::string_view text) {
  std::u32string out;
  // Each unit uses at least one byte, so the byte count is an upper bound on the units.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Decoded unit = Decode(text, at);
    out.push_back(unit.codePoint);
    at += unit.length;
  }
  return out;
}

std::size_t ByteOffsetOf(std::string_view text, std::size_t index) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < index && at < text.size(); ++i) at += Decode(text, at).length;
  return at;
}

std::size_t LastUnitLength(std::string_view text) {
  // Every byte that is not a continuation byte starts a unit in a forward decode, so the last unit
  // starts at the nearest such byte, unless that unit ends early and leaves stray continuation
  // bytes, each a unit of its own.
  const std::size_t size = text.size();
  if (size == 0) return 0;
  constexpr std::size_t kMaxSequence = 4;
  for (std::size_t back = 1; back <= kMaxSequence && back <= size; ++back) {
    if (IsContinuation(static_cast<unsigned char>(text[size - back]))) continue;
    // For E2 82 AC the lead is found at back 3 and decodes to length 3, so the answer is 3. For E0
    // 80 it is found at back 2 but decodes to length 1, which leaves 80 as a unit of its own.
    return Decode(text, size - back).length == back ? back : 1;
  }
  // No lead byte takes more than three continuation bytes, so after four of them, or in text made
  // of nothing else, the last byte stands alone.
  return 1;
}

bool RemoveLastCodePoint(std::string& text) {
  const std::size_t length = LastUnitLength(text);
  if (length == 0) return false;
  text.resize(text.size() - length);
  return true;
}

std::string_view Truncated(std::string_view text, std::size_t maxCodePoints) {
  return text.substr(0, ByteOffsetOf(text, maxCodePoints));
}

}  // namespace eng::utf8
