#pragma once

#include <filesystem>
#include <string>

#include "engine/gfx/web/local_storage.h"

namespace eng {
class Log;
}

namespace eng::web {

// Keeps one file of the page's in-memory file system in a local-storage entry, so that what the
// game saves there (the preference file) outlives the page, byte for byte.
//
// The constructor writes the stored bytes to the file (creating its folder), so whatever reads
// the file afterwards finds the last visit's copy; with no entry the file is left alone. Sync,
// once per frame, stores the file again whenever it changed: its size, its time or its node
// (an atomic replace, as the preference store saves, makes a new node), and removes the entry
// when the file is gone. A refused store (quota, storage disabled) is reported once; the game
// plays on with the file in memory.
class StoredFile {
 public:
  StoredFile(LocalStorage& storage, std::string key, std::filesystem::path file, Log& log);
  StoredFile(const StoredFile&) = delete;
  StoredFile& operator=(const StoredFile&) = delete;

  void Sync();

  bool WasRestored() const { return wasRestored_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  struct Stamp {
    unsigned long long node = 0;
    long long size = -1;  // -1: no file
    long long modifiedNanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };

  Stamp Current() const;
  void Restore();
  void Store();

  LocalStorage* storage_;
  std::string key_;
  std::filesystem::path file_;
  Log* log_;
  Stamp stored_;
  bool wasRestored_ = false;
};

}  // namespace eng::web
