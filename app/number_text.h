#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace gunrush {

// How a number written on the command line read.
enum class NumberText { kRead, kNotANumber, kOutOfRange };

// A whole number in plain decimal digits, a minus in front only where the type has negatives.
// Nothing else is taken: no blank, no plus, no base prefix, no trailing text, so "3x" and " 5" are
// not numbers. A number of the right form that the type cannot hold is kOutOfRange, so a message
// can say so rather than call it no number.
template <std::integral T>
NumberText ReadWholeNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  T value{};
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  if (failure == std::errc::result_out_of_range && stop == end) return NumberText::kOutOfRange;
  if (failure != std::errc{} || stop != end) return NumberText::kNotANumber;
  out = value;
  return NumberText::kRead;
}

// A finite number in decimal notation such as "5", "2.5", ".5" or "1e3": no blank, no plus, no
// hexadecimal ("0x1p3"), no infinity or NaN. One beyond what a double holds (or so small that
// it would lose digits) is kOutOfRange.
NumberText ReadDecimalNumber(std::string_view text, double& out);

// "FLAG needs WANTED; ..." and why `text` is not that: missing, out of range or not a number.
std::string OptionFault(std::string_view flag, std::string_view wanted, std::string_view text,
                        NumberText read);

// The value of a command-line option that takes a whole number from `low` to `high`: nullopt once
// `out` holds it, or else the one-line message that names the option, the range and the fault
// (an empty `text` is a value not given).
template <std::integral T>
std::optional<std::string> ReadWholeOption(std::string_view flag, std::string_view text, T low,
                                           T high, T& out) {
  T value{};
  NumberText read = ReadWholeNumber(text, value);
  if (read == NumberText::kRead && (value < low || value > high)) read = NumberText::kOutOfRange;
  if (read == NumberText::kRead) {
    out = value;
    return std::nullopt;
  }
  return OptionFault(flag,
                     "a whole number from " + std::to_string(low) + " to " + std::to_string(high),
                     text, read);
}

// The value of an option that takes a number of seconds above 0; as ReadWholeOption.
std::optional<std::string> ReadSecondsOption(std::string_view flag, std::string_view text,
                                             double& out);

}  // namespace gunrush
