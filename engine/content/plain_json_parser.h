#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace eng {

// A quick reader for JSON text in the plain form content files are written in: ASCII strings
// with the short escapes, numbers, literals, arrays and objects nested at most kMaxJsonNesting
// levels. The general parser reads a byte at a time through several layers and spends most of a
// start-up's loading time; this one walks the bytes directly.
//
// Whatever it accepts it reads exactly as the general parser does: the same value kinds (a whole
// number without sign is unsigned, one with a minus sign is signed, one too large for either is a
// float), every float rounded to the same bits, and the last of repeated keys kept. Anything else
// (non-ASCII bytes, \u escapes, numbers out of range, malformed or too deep text) is declined
// rather than diagnosed: the caller gives such text to the general parser, whose value or message
// then stands as before.
class PlainJsonParser {
 public:
  // True with the document in `out`; false when declined, leaving `out` unspecified.
  static bool Parse(std::string_view text, nlohmann::json& out);

 private:
  explicit PlainJsonParser(std::string_view text);

  bool Value(nlohmann::json& out, int depth);
  bool Object(nlohmann::json& out, int depth);
  bool Array(nlohmann::json& out, int depth);
  bool String(std::string& out);
  bool Number(nlohmann::json& out);
  bool FloatNumber(const char* begin, nlohmann::json& out);
  bool Literal(std::string_view word);
  void SkipSpace();
  void SkipSpaceRun();
  bool Take(char expected);

  const char* at_;
  const char* end_;
};

}  // namespace eng
