#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace eng {

// Content loaded by resource path ("Particles/SmokePuff", "GunIcons"), each kept once and shared.
// A loader per kind of resource reads a file; the store finds the file under its root by trying
// the loader's file extensions. Failures return null and leave the message in LastError().
class ResourceStore {
 public:
  template <typename T>
  using Loader =
      std::function<std::shared_ptr<T>(const std::filesystem::path& file, std::string& error)>;

  explicit ResourceStore(std::filesystem::path root = {}) : root_(std::move(root)) {}

  const std::filesystem::path& Root() const { return root_; }
  void SetRoot(std::filesystem::path root) {
    root_ = std::move(root);
    cache_.clear();
  }

  // Registers how files ending in `extension` (".json", ".png") become a T.
  template <typename T>
  void RegisterLoader(std::string extension, Loader<T> loader);

  // The resource at `path` (no extension), loaded on first use.
  template <typename T>
  std::shared_ptr<T> Load(std::string_view path);
  // Every T in the folder `path`, in file-name order.
  template <typename T>
  std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder);

  const std::string& LastError() const { return lastError_; }
  void Clear() { cache_.clear(); }

 private:
  struct ErasedLoader {
    std::string extension;
    std::function<std::shared_ptr<void>(const std::filesystem::path&, std::string&)> load;
  };

  std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path);
  std::vector<std::shared_ptr<void>> LoadAllErased(std::type_index type, std::string_view folder);
  std::shared_ptr<void> LoadFile(std::type_index type, const ErasedLoader& loader,
                                 const std::filesystem::path& file, const std::string& key);
  // The content files' own rule (IsSafeResourcePath): a path may not climb out of the root.
  bool IsSafeRelativePath(std::string_view path);

  std::filesystem::path root_;
  std::multimap<std::type_index, ErasedLoader> loaders_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
  std::string lastError_;
};

template <typename T>
void ResourceStore::RegisterLoader(std::string extension, Loader<T> loader) {
  loaders_.emplace(std::type_index(typeid(T)),
                   ErasedLoader{std::move(extension),
                                [loader = std::move(loader)](const std::filesystem::path& file,
                                                             std::string& error) {
                                  return std::shared_ptr<void>(loader(file, error));
                                }});
}

template <typename T>
std::shared_ptr<T> ResourceStore::Load(std::string_view path) {
  return std::static_pointer_cast<T>(LoadErased(std::type_index(typeid(T)), path));
}

template <typename T>
std::vector<std::shared_ptr<T>> ResourceStore::LoadAll(std::string_view folder) {
  std::vector<std::shared_ptr<T>> typed;
  for (auto& item : LoadAllErased(std::type_index(typeid(T)), folder)) {
    typed.push_back(std::static_pointer_cast<T>(std::move(item)));
  }
  return typed;
}

}  // namespace eng
