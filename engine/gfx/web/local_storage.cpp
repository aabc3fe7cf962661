#include "engine/gfx/web/local_storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "engine/platform/base64.h"

namespace eng::web {
namespace {

// A copy of the entry's text as UTF-8 in memory the caller frees, or null when there is none.
// clang-format off
EM_JS(char*, StorageGetItem, (const char* key), {
  var value = null;
  try {
    value = window.localStorage.getItem(UTF8ToString(key));
  } catch (e) {
    return 0;
  }
  if (value === null) return 0;
  var size = lengthBytesUTF8(value) + 1;
  var copy = _malloc(size);
  stringToUTF8(value, copy, size);
  return copy;
});

EM_JS(int, StorageSetItem, (const char* key, const char* text, int length), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text, length));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, StorageRemoveItem, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
    // Nothing to remove where there is no storage.
  }
});
// clang-format on

struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};

}  // namespace

std::optional<std::string> LocalStorage::Get(std::string_view key) const {
  const std::unique_ptr<char, FreeDeleter> value(StorageGetItem(FullKey(key).c_str()));
  if (value == nullptr) return std::nullopt;
  return std::string(value.get());
}

bool LocalStorage::Set(std::string_view key, std::string_view text) {
  // The length goes along: a view need not end in NUL.
  return StorageSetItem(FullKey(key).c_str(), text.data(), static_cast<int>(text.size())) != 0;
}

void LocalStorage::Remove(std::string_view key) { StorageRemoveItem(FullKey(key).c_str()); }

std::optional<std::string> LocalStorage::GetBytes(std::string_view key) const {
  const std::optional<std::string> text = Get(key);
  if (!text) return std::nullopt;
  return DecodeBase64(*text);
}

bool LocalStorage::SetBytes(std::string_view key, std::string_view bytes) {
  return Set(key, EncodeBase64(bytes));
}

}  // namespace eng::web
