/*
 * Converts between bytes and base64 text, three bytes to four characters at a time. Both
 * directions pack a group into the low 24 bits of an integer, first byte highest, and cut it into
 * pieces of 6 or 8 bits. The decoder's table is built at compile time from the encoder's alphabet,
 * so the two cannot drift apart.
 */
#include "engine/platform/base64.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace eng {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();

std::uint32_t ByteAt(std::string_view bytes, std::size_t index) {
  // Zeros fill up a short last group. The cast to unsigned char keeps bytes from 0x80 up from
  // spreading sign bits over their neighbours.
  return index < bytes.size() ? static_cast<unsigned char>(bytes[index]) : 0u;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes take (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t group =
        ByteAt(bytes, i) << 16 | ByteAt(bytes, i + 1) << 8 | ByteAt(bytes, i + 2);
    const std::size_t present = bytes.size() - i;  // bytes in this group, 1 to 3 at the end
    text.push_back(kAlphabet[group >> 18 & 0x3F]);
    text.push_back(kAlphabet[group >> 12 & 0x3F]);
    // The single byte "M" (0x4D) makes the group 0x4D0000, whose first two indices are 19 and 16,
    // so the text is "TQ==".
    text.push_back(present > 1 ? kAlphabet[group >> 6 & 0x3F] : '=');
    text.push_back(present > 2 ? kAlphabet[group & 0x3F] : '=');
  }
  return text;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool isLast = i + 4 == text.size();
    // '=' may only close the text: "xx==" or "xxx=".
    std::size_t padding = 0;
    if (isLast && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4 - padding; ++j) {
      const std::uint8_t value = kDecodeTable[static_cast<unsigned char>(text[i + j])];
      // This also catches a '=' out of place, since the alphabet does not contain it.
      if (value == kNotInAlphabet) return std::nullopt;
      group |= static_cast<std::uint32_t>(value) << (18 - 6 * j);
    }
    // Bits the padding stands for must be zero, or two texts would decode alike.
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) {
      // "TR==" ends up here: its group is 0x4D1000, and the low 16 bits are not zero.
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(group >> 16 & 0xFF));
    if (padding < 2) bytes.push_back(static_cast<char>(group >> 8 & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<char>(group & 0xFF));
  }
  return bytes;
}

}  // namespace eng
