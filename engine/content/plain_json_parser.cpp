#include "engine/content/plain_json_parser.h"

#include <bit>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/content/json_file.h"

namespace eng {
namespace {

using nlohmann::json;

constexpr std::uint64_t kMaxUnsigned = std::numeric_limits<std::uint64_t>::max();
// The magnitude of the most negative signed whole number.
constexpr std::uint64_t kMaxNegative = std::uint64_t{1} << 63;
// Whole numbers up to this convert to a double exactly.
constexpr std::uint64_t kMaxExactInDouble = std::uint64_t{1} << 53;
// Significant digits that surely fit an unsigned 64-bit mantissa.
constexpr int kMaxMantissaDigits = 19;
// Powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
// An exponent this large makes the number overflow or vanish whatever its digits; the general
// parser then decides.
constexpr int kMaxExponentDigits = 5;
constexpr std::size_t kNumberBuffer = 64;
constexpr std::size_t kUsualArrayLength = 4;

constexpr std::ptrdiff_t kWordBytes = 8;
constexpr std::uint64_t kEightSpaces = 0x2020202020202020;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Not space, for certain: the four spacing characters are the space and below.
bool IsAboveSpace(char c) { return static_cast<unsigned char>(c) > ' '; }

std::uint64_t LoadWord(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, kWordBytes);
  return word;
}

// How many of the bytes of `word` that come first in memory are zero; `word` is not 0.
int LeadingZeroBytes(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(word) / 8;
  return std::countl_zero(word) / 8;
}

// The character a short escape stands for, or 0 for \u and anything unknown.
char Unescaped(char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '/':
      return '/';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

// The decimal number in [begin, end) (already checked against the JSON grammar) when a single
// rounding gives it: a mantissa and a power of ten both exact in a double make one correctly
// rounded multiplication or division, which is what strtod's exact conversion returns too.
bool ExactDecimal(const char* begin, const char* end, double& value) {
  const char* at = begin;
  const bool negative = *at == '-';
  if (negative) ++at;
  std::uint64_t mantissa = 0;
  int digits = 0;
  int scale = 0;
  bool fraction = false;
  for (; at < end && *at != 'e' && *at != 'E'; ++at) {
    if (*at == '.') {
      fraction = true;
      continue;
    }
    if (digits > 0 || *at != '0') {
      if (++digits > kMaxMantissaDigits) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
    }
    if (fraction) --scale;
  }
  if (at < end) {
    ++at;
    const bool negativeExponent = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    if (end - at > kMaxExponentDigits) return false;
    int exponent = 0;
    for (; at < end; ++at) exponent = exponent * 10 + (*at - '0');
    scale += negativeExponent ? -exponent : exponent;
  }
  if (mantissa > kMaxExactInDouble || scale < -kMaxExactPower || scale > kMaxExactPower) {
    return false;
  }
  const double whole = static_cast<double>(mantissa);
  value = scale < 0 ? whole / kExactPowersOfTen[-scale] : whole * kExactPowersOfTen[scale];
  if (negative) value = -value;
  return true;
}

}  // namespace

PlainJsonParser::PlainJsonParser(std::string_view text)
    : at_(text.data()), end_(text.data() + text.size()) {}

bool PlainJsonParser::Parse(std::string_view text, json& out) {
  PlainJsonParser parser(text);
  parser.SkipSpace();
  if (!parser.Value(out, 0)) return false;
  parser.SkipSpace();
  return parser.at_ == parser.end_;
}

void PlainJsonParser::SkipSpace() {
  // Most calls find none: every other character is above the space.
  if (at_ != end_ && IsAboveSpace(*at_)) return;
  SkipSpaceRun();
}

void PlainJsonParser::SkipSpaceRun() {
  // Next most often, one space between a separator and a value.
  if (end_ - at_ >= 2 && at_[0] == ' ' && IsAboveSpace(at_[1])) {
    ++at_;
    return;
  }
  // Content files are indented with runs of spaces, stepped over eight bytes at a time.
  while (end_ - at_ >= kWordBytes) {
    const std::uint64_t others = LoadWord(at_) ^ kEightSpaces;
    if (others == 0) {
      at_ += kWordBytes;
      continue;
    }
    at_ += LeadingZeroBytes(others);
    if (!IsSpace(*at_)) return;
    ++at_;
  }
  while (at_ < end_ && IsSpace(*at_)) ++at_;
}

bool PlainJsonParser::Take(char expected) {
  if (at_ == end_ || *at_ != expected) return false;
  ++at_;
  return true;
}

bool PlainJsonParser::Value(json& out, int depth) {
  if (at_ == end_) return false;
  switch (*at_) {
    case '{':
      return depth < kMaxJsonNesting && Object(out, depth + 1);
    case '[':
      return depth < kMaxJsonNesting && Array(out, depth + 1);
    case '"':
      out = json::string_t();
      return String(out.get_ref<json::string_t&>());
    case 't':
      out = true;
      return Literal("true");
    case 'f':
      out = false;
      return Literal("false");
    case 'n':
      out = nullptr;
      return Literal("null");
    default:
      return Number(out);
  }
}

// Members are parsed straight into their place in the map; a repeated key parses over the value
// it had, so the last one stays, as with the general parser.
bool PlainJsonParser::Object(json& out, int depth) {
  ++at_;
  out = json(json::value_t::object);
  json::object_t& members = out.get_ref<json::object_t&>();
  SkipSpace();
  if (Take('}')) return true;
  while (true) {
    if (at_ == end_ || *at_ != '"') return false;
    std::string key;
    if (!String(key)) return false;
    SkipSpace();
    if (!Take(':')) return false;
    SkipSpace();
    if (!Value(members[std::move(key)], depth)) return false;
    SkipSpace();
    if (!Take(',')) return Take('}');
    SkipSpace();
  }
}

bool PlainJsonParser::Array(json& out, int depth) {
  ++at_;
  out = json(json::value_t::array);
  json::array_t& items = out.get_ref<json::array_t&>();
  SkipSpace();
  if (Take(']')) return true;
  // Most arrays in content are vectors and colours: one allocation instead of three growths.
  items.reserve(kUsualArrayLength);
  while (true) {
    if (!Value(items.emplace_back(), depth)) return false;
    SkipSpace();
    if (!Take(',')) return Take(']');
    SkipSpace();
  }
}

bool PlainJsonParser::String(std::string& out) {
  ++at_;
  const char* run = at_;
  while (at_ < end_) {
    const auto c = static_cast<unsigned char>(*at_);
    if (c == '"') {
      out.append(run, static_cast<std::size_t>(at_ - run));
      ++at_;
      return true;
    }
    if (c == '\\') {
      out.append(run, static_cast<std::size_t>(at_ - run));
      if (++at_ == end_) return false;
      const char escaped = Unescaped(*at_);
      if (escaped == 0) return false;
      out.push_back(escaped);
      run = ++at_;
      continue;
    }
    // Control characters are faults; other bytes are UTF-8, left to the general parser to check.
    if (c < 0x20 || c >= 0x80) return false;
    ++at_;
  }
  return false;
}

bool PlainJsonParser::Literal(std::string_view word) {
  if (static_cast<std::size_t>(end_ - at_) < word.size()) return false;
  if (std::string_view(at_, word.size()) != word) return false;
  at_ += word.size();
  return true;
}

bool PlainJsonParser::Number(json& out) {
  const char* begin = at_;
  const bool negative = Take('-');
  if (at_ == end_ || !IsDigit(*at_)) return false;
  std::uint64_t magnitude = 0;
  bool tooLarge = false;
  if (*at_ == '0') {
    ++at_;
  } else {
    for (; at_ < end_ && IsDigit(*at_); ++at_) {
      const auto digit = static_cast<std::uint64_t>(*at_ - '0');
      if (magnitude > (kMaxUnsigned - digit) / 10) tooLarge = true;
      magnitude = magnitude * 10 + digit;
    }
  }
  bool isFloat = false;
  if (Take('.')) {
    if (at_ == end_ || !IsDigit(*at_)) return false;
    while (at_ < end_ && IsDigit(*at_)) ++at_;
    isFloat = true;
  }
  if (Take('e') || Take('E')) {
    if (!Take('-')) Take('+');
    if (at_ == end_ || !IsDigit(*at_)) return false;
    while (at_ < end_ && IsDigit(*at_)) ++at_;
    isFloat = true;
  }
  // Whole numbers keep their kind; one out of range for it becomes a float, as strtoull and
  // strtoll make the general parser do.
  if (!isFloat && !tooLarge) {
    if (!negative) {
      out = static_cast<json::number_unsigned_t>(magnitude);
      return true;
    }
    if (magnitude <= kMaxNegative) {
      out = magnitude == kMaxNegative ? std::numeric_limits<json::number_integer_t>::min()
                                      : -static_cast<json::number_integer_t>(magnitude);
      return true;
    }
  }
  return FloatNumber(begin, out);
}

// The general parser reads floats with strtod, its decimal point swapped for the locale's; a
// float that overflows is its fault to report.
bool PlainJsonParser::FloatNumber(const char* begin, json& out) {
  double value = 0.0;
  if (!ExactDecimal(begin, at_, value)) {
    const auto length = static_cast<std::size_t>(at_ - begin);
    if (length >= kNumberBuffer) return false;
    const std::lconv* locale = std::localeconv();
    const char point = locale->decimal_point == nullptr ? '.' : *locale->decimal_point;
    char buffer[kNumberBuffer];
    for (std::size_t i = 0; i < length; ++i) buffer[i] = begin[i] == '.' ? point : begin[i];
    buffer[length] = '\0';
    value = std::strtod(buffer, nullptr);
    if (!std::isfinite(value)) return false;
  }
  out = static_cast<json::number_float_t>(value);
  return true;
}

}  // namespace eng
