#include "engine/platform/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::DecodeBase64;
using eng::EncodeBase64;

struct Vector {
  std::string bytes;
  std::string text;
};

TEST(Base64, MatchesTheStandardVectors) {
  // RFC 4648, section 10.
  const std::vector<Vector> vectors = {{"", ""},
                                       {"f", "Zg=="},
                                       {"fo", "Zm8="},
                                       {"foo", "Zm9v"},
                                       {"foob", "Zm9vYg=="},
                                       {"fooba", "Zm9vYmE="},
                                       {"foobar", "Zm9vYmFy"}};
  for (const Vector& vector : vectors) {
    EXPECT_EQ(EncodeBase64(vector.bytes), vector.text) << vector.bytes;
    EXPECT_EQ(DecodeBase64(vector.text), vector.bytes) << vector.text;
  }
}

TEST(Base64, EveryByteValueAndEveryTailLengthRoundTrip) {
  std::string all;
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<char>(value));
  // Ill-formed UTF-8, NUL and Cyrillic are all just bytes here.
  all +=
      "Mr.\xD0\x9F\xD0\xB5\xD1\x80"
      "4\xD0\xB8\xD0\xBA \xC0\xAF \xED\xA0\x80";
  for (std::size_t cut = 0; cut < 4; ++cut) {
    const std::string bytes = all.substr(cut);
    const std::string text = EncodeBase64(bytes);
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    EXPECT_EQ(DecodeBase64(text), bytes) << "cut " << cut;
  }
}

TEST(Base64, RejectsTextItCouldNotHaveWritten) {
  const std::vector<std::string> broken = {
      "Zg=",       // length not a multiple of four
      "Zm9v\n",    // whitespace
      "Zm 9",      // a character outside the alphabet
      "Zm-v",      // the URL-safe alphabet is another encoding
      "=Zm9",      // padding at the start
      "Zg==Zm9v",  // padding before the end
      "Z===",      // three padding characters
      "Zh==",      // bits set after the last byte
      "Zm9=",      // same, with one padding character
      "Zm=v",      // padding in the middle of the last group
  };
  for (const std::string& text : broken) EXPECT_EQ(DecodeBase64(text), std::nullopt) << text;
}

}  // namespace
