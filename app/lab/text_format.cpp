/*
 * Prints one double with snprintf, cutting results longer than 63 characters.
 */
#include "app/lab/text_format.h"

#include <cstdio>

namespace gunrush::lab {

std::string Formatted(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace gunrush::lab
