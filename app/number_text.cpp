#include "app/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace gunrush {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Steps over a run of digits from `at`; how many there were.
std::size_t SkipDigits(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at - start;
}

// [-] digits [. digits] [(e|E) [+|-] digits], with a digit before or after the point: what
// decimal notation allows and nothing strtod would take besides (blanks, hexadecimal, "inf").
bool IsDecimalNotation(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  std::size_t digits = SkipDigits(text, at);
  if (at < text.size() && text[at] == '.') {
    ++at;
    digits += SkipDigits(text, at);
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (SkipDigits(text, at) == 0) return false;
  }
  return at == text.size();
}

}  // namespace

NumberText ReadDecimalNumber(std::string_view text, double& out) {
  if (!IsDecimalNotation(text)) return NumberText::kNotANumber;
  // The checked text holds only characters of the "C" locale's notation, which the program
  // never leaves, so strtod reads exactly it; a copy ends it with a zero.
  const std::string copy(text);
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE || !std::isfinite(value)) return NumberText::kOutOfRange;
  out = value;
  return NumberText::kRead;
}

std::optional<std::string> ReadSecondsOption(std::string_view flag, std::string_view text,
                                             double& out) {
  double value = 0.0;
  NumberText read = ReadDecimalNumber(text, value);
  if (read == NumberText::kRead && !(value > 0.0)) read = NumberText::kOutOfRange;
  if (read == NumberText::kRead) {
    out = value;
    return std::nullopt;
  }
  return OptionFault(flag, "a number of seconds above 0 in decimal notation", text, read);
}

std::string OptionFault(std::string_view flag, std::string_view wanted, std::string_view text,
                        NumberText read) {
  std::string message = std::string(flag) + " needs " + std::string(wanted) + "; ";
  if (text.empty()) return message + "none was given";
  return message + "\"" + std::string(text) + "\" is " +
         (read == NumberText::kOutOfRange ? "out of range" : "not one");
}

}  // namespace gunrush
