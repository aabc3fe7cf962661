#include "engine/platform/text_edit.h"

#include <algorithm>

#include "engine/core/utf8.h"

namespace eng {

TextEdit DiffText(std::string_view before, std::string_view after,
                  std::optional<std::size_t> caretAfter) {
  const std::u32string old = utf8::DecodeAll(before);
  const std::u32string now = utf8::DecodeAll(after);
  const std::size_t shorter = std::min(old.size(), now.size());

  std::size_t prefix = 0;
  while (prefix < shorter && old[prefix] == now[prefix]) ++prefix;
  if (caretAfter) {
    // Whatever was typed ends at the caret, and it is at least as long as the text grew.
    const std::size_t growth = now.size() > old.size() ? now.size() - old.size() : 0;
    prefix = std::min(prefix, *caretAfter > growth ? *caretAfter - growth : 0);
  }
  // The shared end may not overlap the shared start in either text.
  std::size_t suffix = 0;
  while (suffix < shorter - prefix &&
         old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
    ++suffix;
  }

  TextEdit edit;
  edit.start = prefix;
  edit.removed = old.size() - prefix - suffix;
  edit.inserted = now.substr(prefix, now.size() - prefix - suffix);
  return edit;
}

}  // namespace eng
