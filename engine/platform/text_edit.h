#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// One change from a text to another, in code points: keep the first `start`, remove the
// `removed` after them, and insert `inserted` there. The web build turns what the page's text
// box reports (its whole new value, whichever way a phone keyboard produced it: typing,
// deleting, autocorrect replacing a word) into edits of an input field this way, so the field
// goes on editing code point by code point.
struct TextEdit {
  std::size_t start = 0;
  std::size_t removed = 0;
  std::u32string inserted;

  bool IsEmpty() const { return removed == 0 && inserted.empty(); }
  bool operator==(const TextEdit&) const = default;
};

// The smallest edit turning `before` into `after`: everything the two share at the start and at
// the end is kept. Both are UTF-8, each ill-formed stretch counting as one U+FFFD.
//
// A repeated character is ambiguous ("aa" to "aaa" inserts at 0, 1 or 2). `caretAfter`, the
// caret's index in `after` once the change was made, settles it: what was typed ends at the
// caret, so the kept start never reaches past the caret less what the text grew by, and the
// edit lands where the player typed.
TextEdit DiffText(std::string_view before, std::string_view after,
                  std::optional<std::size_t> caretAfter = std::nullopt);

}  // namespace eng
