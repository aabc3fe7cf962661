#pragma once

#include <string>
#include <string_view>

namespace eng {

// Appends `text` as a JSON string literal, quotes included, that every conforming parser reads.
// Quotes, backslashes and control characters are escaped; valid UTF-8 is copied as it is, and
// each ill-formed stretch becomes U+FFFD, so arbitrary bytes (a nickname cut mid-character)
// never make the line unreadable. U+2028 and U+2029 are escaped too: JSON allows them raw, but
// older JavaScript engines reading the line as a script literal do not.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace eng
