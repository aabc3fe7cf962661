/*
 * Tests DiffText, which reduces the change from one text to another to a single edit: a start, a
 * number of code points removed and the code points inserted. Each row is checked twice, against
 * the exact edit expected and by applying the edit to the old text to get the new one.
 */
#include "engine/platform/text_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/utf8.h"

namespace {

using eng::DiffText;
using eng::TextEdit;

struct DiffCase {
  const char* label;
  std::string before;
  std::string after;
  std::optional<std::size_t> caret;
  TextEdit expected;
};

// Applies an edit the way the web build applies it to an input field: by code points.
std::string Apply(const std::string& text, const TextEdit& edit) {
  std::u32string points = eng::utf8::DecodeAll(text);
  // Positions count code points, not bytes, so the text has to be decoded first; a two-byte
  // Cyrillic letter counts as one.
  points.replace(edit.start, edit.removed, edit.inserted);
  std::string out;
  for (const char32_t point : points) eng::utf8::Append(out, point);
  return out;
}

TEST(TextEdit, FindsTheSmallestChangeInCodePoints) {
  // Where equal letters allow several answers, the caret after the change decides. From aa to aaa,
  // caret 1 means the new letter ended there, so it starts at 0; caret 2 gives start 1.
  const std::vector<DiffCase> cases = {
      {"unchanged", "Player", "Player", std::nullopt, {6, 0, U""}},
      {"typed at the end", "Mr.", "Mr.\xD0\x9F", std::nullopt, {3, 0, U"\u041F"}},
      {"first letter into an empty field", "", "M", std::nullopt, {0, 0, U"M"}},
      {"backspace removes a whole Cyrillic letter",
       "\xD0\xBF\xD0\xB5\xD1\x80",
       "\xD0\xBF\xD0\xB5",
       std::nullopt,
       {2, 1, U""}},
      {"typed in the middle", "Mr4ik", "Mr.4ik", std::nullopt, {2, 0, U"."}},
      {"a word replaced by autocorrect", "Mr. Pepper", "Mr. Peppa", std::nullopt, {8, 2, U"a"}},
      {"everything selected and typed over", "Player", "\xD0\xAF", std::nullopt, {0, 6, U"\u042F"}},
      {"cleared", "Player", "", std::nullopt, {0, 6, U""}},
      {"a paste of several code points",
       "ab",
       "a\xD0\x9F\xD0\xB5rb",
       std::nullopt,
       {1, 0, U"\u041F\u0435r"}},
      {"ill-formed stretches are replacements", "a\xC0\xAF", "a\xC0", std::nullopt, {2, 1, U""}},
      // A repeated letter: without the caret the insertion goes last, with it where it was typed.
      {"repeat without caret", "aa", "aaa", std::nullopt, {2, 0, U"a"}},
      {"repeat typed first", "aa", "aaa", 1, {0, 0, U"a"}},
      {"repeat typed second", "aa", "aaa", 2, {1, 0, U"a"}},
      {"repeat deleted first", "aaa", "aa", 0, {0, 1, U""}},
  };
  for (const DiffCase& c : cases) {
    const TextEdit edit = DiffText(c.before, c.after, c.caret);
    EXPECT_EQ(edit, c.expected) << c.label << ": start " << edit.start << " removed "
                                << edit.removed << " inserted " << edit.inserted.size();
    // Both sides are sanitised because decoding turns ill-formed bytes into replacement
    // characters, so the raw bytes could not come back.
    EXPECT_EQ(Apply(eng::utf8::Sanitized(c.before), edit), eng::utf8::Sanitized(c.after))
        << c.label;
  }
}

TEST(TextEdit, OnlyNoChangeIsEmpty) {
  EXPECT_TRUE(DiffText("Mr.\xD0\x9F", "Mr.\xD0\x9F").IsEmpty());
  EXPECT_FALSE(DiffText("Mr.", "Mr").IsEmpty());
  EXPECT_FALSE(DiffText("", " ").IsEmpty());
}

}  // namespace
