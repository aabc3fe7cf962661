/*
 * Finds, loads and caches content files for the typed templates in the header, which erase the
 * type to shared_ptr<void> and cast it back. Single and folder loads both check the path, pick
 * loaders by type and end in LoadFile, so they share cached objects. Failures leave their reason
 * in lastError_, which a later success does not clear.
 */
#include "engine/scene/resource_store.h"

#include <algorithm>
#include <system_error>

#include "engine/scene/content_paths.h"

namespace eng {

bool ResourceStore::IsSafeRelativePath(std::string_view path) {
  std::string why;
  if (IsSafeResourcePath(path, why)) return true;
  lastError_ = why;
  return false;
}

std::shared_ptr<void> ResourceStore::LoadFile(std::type_index type, const ErasedLoader& loader,
                                              const std::filesystem::path& file,
                                              const std::string& key) {
  // The type is part of the key, so one path can hold a separate resource for each kind.
  const auto cacheKey = std::make_pair(type, key);
  if (auto cached = cache_.find(cacheKey); cached != cache_.end()) return cached->second;
  std::string error;
  std::shared_ptr<void> loaded = loader.load(file, error);
  // A failure is not cached, so the next request reads the file again.
  if (!loaded) {
    lastError_ = file.string() + ": " + (error.empty() ? "could not be loaded" : error);
    return nullptr;
  }
  cache_.emplace(cacheKey, loaded);
  return loaded;
}

std::shared_ptr<void> ResourceStore::LoadErased(std::type_index type, std::string_view path) {
  // Checked before the path is joined to the root, since an absolute path or a \"..\" step could
  // lead out of it.
  if (!IsSafeRelativePath(path)) return nullptr;
  const auto [first, last] = loaders_.equal_range(type);
  if (first == last) {
    lastError_ = "no loader for the kind of resource \"" + std::string(path) + "\"";
    return nullptr;
  }
  // Loaders of one type are tried in the order they were registered, and the first file that
  // exists decides: if it fails to load, later extensions are not tried.
  for (auto it = first; it != last; ++it) {
    const std::filesystem::path file = root_ / (std::string(path) + it->second.extension);
    std::error_code ignored;
    if (std::filesystem::is_regular_file(file, ignored)) {
      return LoadFile(type, it->second, file, std::string(path));
    }
  }
  lastError_ = "no resource at \"" + std::string(path) + "\" under " + root_.string();
  return nullptr;
}

std::vector<std::shared_ptr<void>> ResourceStore::LoadAllErased(std::type_index type,
                                                                std::string_view folder) {
  std::vector<std::shared_ptr<void>> found;
  if (!IsSafeRelativePath(folder)) return found;
  const std::filesystem::path directory = root_ / std::string(folder);
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::directory_iterator(directory, error)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  if (error) {
    lastError_ = "no resource folder \"" + std::string(folder) + "\" under " + root_.string();
    return found;
  }
  // Directory iteration has no defined order; sorting makes the result repeatable.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return a.filename().string() < b.filename().string();
  });
  const auto [first, last] = loaders_.equal_range(type);
  for (const auto& file : files) {
    for (auto it = first; it != last; ++it) {
      if (file.extension() != it->second.extension) continue;
      // The same key a single load uses: "Gun.png" in folder "Icons" becomes "Icons/Gun".
      const std::string key = std::string(folder) + "/" + file.stem().string();
      // A file that fails is left out and the rest still load; lastError_ keeps the latest
      // failure.
      if (auto loaded = LoadFile(type, it->second, file, key)) found.push_back(std::move(loaded));
    }
  }
  return found;
}

}  // namespace eng
