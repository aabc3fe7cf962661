/*
 * Builds a JSON string literal by decoding the input one UTF-8 unit at a time and appending to the
 * caller's string, whose earlier contents stay. Each unit is replaced, escaped or copied as raw
 * bytes, and the position then moves on by the decoded length.
 */
#include "engine/platform/json_text.h"

#include "engine/core/utf8.h"

namespace eng {
namespace {

void AppendUnicodeEscape(std::string& out, char32_t codePoint) {
  static constexpr std::string_view kHexDigits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(codePoint >> shift) & 0xFu];
}

void AppendEscapedAscii(std::string& out, char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        AppendUnicodeEscape(out, static_cast<unsigned char>(c));
      } else {
        out += c;
      }
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded unit = utf8::Decode(text, at);
    if (!unit.valid) {
      utf8::Append(out, utf8::kReplacement);
    } else if (unit.codePoint < 0x80) {
      AppendEscapedAscii(out, text[at]);
    } else if (unit.codePoint == 0x2028 || unit.codePoint == 0x2029) {
      AppendUnicodeEscape(out, unit.codePoint);
    } else {
      out.append(text.substr(at, unit.length));
    }
    // Ill-formed input advances by its reported length too, so the loop relies on Decode giving at
    // least 1 there.
    at += unit.length;
  }
  out += '"';
}

}  // namespace eng
