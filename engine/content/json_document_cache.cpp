/*
 * Finds a parsed document by path, then compares the whole text to decide whether it still holds.
 * Replacing an entry leaves documents already handed out intact, since callers share ownership.
 */
#include "engine/content/json_document_cache.h"

#include <utility>

#include "engine/content/json_file.h"

namespace eng {

std::shared_ptr<const nlohmann::json> JsonDocumentCache::Read(const std::filesystem::path& file,
                                                              const std::string& label,
                                                              std::string& error) {
  // Normalizing gives "a/../b.json" and "b.json" one entry.
  const std::string key = file.lexically_normal().string();
  std::string text;
  if (!ReadTextFile(file, label, text, error)) {
    entries_.erase(key);
    return nullptr;
  }
  if (const auto found = entries_.find(key); found != entries_.end()) {
    if (found->second.text == text) return found->second.document;
    entries_.erase(found);
  }
  auto document = std::make_shared<nlohmann::json>();
  if (!ParseJsonText(text, label, *document, error)) return nullptr;
  entries_[key] = {std::move(text), document};
  return document;
}

}  // namespace eng
