#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "engine/content/json_file.h"
#include "engine/scene/resource_store.h"

namespace eng {

// Registers the loader of a resource kept as one JSON file: the file is read (refused as
// ReadJsonFile refuses it, under `label`), then `parse(document, where, error)` makes the T or says
// why not. The store names the file in front of the message, so `where` is empty.
template <typename T, typename Parse>
void RegisterJsonResource(ResourceStore& resources, std::string label, Parse parse) {
  resources.RegisterLoader<T>(
      ".json",
      [label = std::move(label), parse = std::move(parse)](
          const std::filesystem::path& file, std::string& error) -> std::shared_ptr<T> {
        nlohmann::json document;
        if (!ReadJsonFile(file, label, document, error)) return nullptr;
        std::optional<T> value = parse(document, std::string(), error);
        if (!value) return nullptr;
        return std::make_shared<T>(std::move(*value));
      });
}

}  // namespace eng
