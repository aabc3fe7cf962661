#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace eng {

// Parsed content files. A scene places one template many times and the headless runner loads the
// same scene for every match; parsing is what costs, so each file's bytes are read at every use
// and parsed again only when they differ from the bytes last parsed. An edited file is thus
// always seen, and a file that fails to read or parse is not kept: its fault is reported again
// until it is mended.
class JsonDocumentCache {
 public:
  // The document in `file`, or null with the reason in `error`, as ReadJsonFile gives them.
  std::shared_ptr<const nlohmann::json> Read(const std::filesystem::path& file,
                                             const std::string& label, std::string& error);

  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    std::shared_ptr<const nlohmann::json> document;
  };

  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace eng
