#include "app/number_text.h"

#include <cmath>

namespace gunrush {

NumberText ReadDecimalNumber(std::string_view text, double& out) {
  const char* end = text.data() + text.size();
  double value = 0.0;
  // The fixed and scientific forms only, which leave "0x1p3" unread after its "0".
  const auto [stop, failure] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (stop != end || text.empty()) return NumberText::kNotANumber;
  if (failure == std::errc::result_out_of_range) return NumberText::kOutOfRange;
  if (failure != std::errc{} || !std::isfinite(value)) return NumberText::kNotANumber;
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
