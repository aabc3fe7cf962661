#pragma once

#include <string>

namespace gunrush::lab {

// `value` printed with a printf pattern that takes one double ("%.1f", "%+.2f").
std::string Formatted(const char* pattern, double value);

}  // namespace gunrush::lab
