#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Base64 as RFC 4648 defines it (alphabet A-Z a-z 0-9 + /, padded with '='): text that any
// store of strings keeps byte for byte, whatever bytes it encodes. The web build keeps its
// preference file in the browser's local storage this way, since that storage holds UTF-16
// strings and would not carry ill-formed UTF-8 through.
std::string EncodeBase64(std::string_view bytes);

// Nullopt for anything EncodeBase64 could not have written: a character outside the alphabet
// (whitespace included), a length that is not a multiple of four, padding anywhere but in the
// last one or two places, or bits set after the last byte. Every byte string therefore has
// exactly one accepted text.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace eng
