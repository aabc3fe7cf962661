/*
 * Mirrors a file into a storage entry by comparing stamps from stat, so an unchanged file costs no
 * read. The stamp last dealt with is kept in stored_, which Sync updates and Store then consults
 * to choose between removing the entry and writing it.
 */
#include "engine/gfx/web/stored_file.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "engine/core/log.h"

namespace eng::web {

StoredFile::StoredFile(LocalStorage& storage, std::string key, std::filesystem::path file, Log& log)
    : storage_(&storage), key_(std::move(key)), file_(std::move(file)), log_(&log) {
  Restore();
  // Taken after Restore, so the restored file counts as stored already and the first Sync does not
  // write it back.
  stored_ = Current();
}

StoredFile::Stamp StoredFile::Current() const {
  struct stat status {};
  if (stat(file_.c_str(), &status) != 0) return {};
  return {static_cast<unsigned long long>(status.st_ino), static_cast<long long>(status.st_size),
          static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000LL + status.st_mtim.tv_nsec};
}

void StoredFile::Restore() {
  const std::optional<std::string> bytes = storage_->GetBytes(key_);
  if (!bytes) return;
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  std::ofstream out(file_, std::ios::binary | std::ios::trunc);
  out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  out.close();
  // Checked after close, which flushes, so a failed open, write or flush all end up here.
  if (!out) {
    log_->Warning("local storage: could not restore " + file_.string());
    return;
  }
  wasRestored_ = true;
}

void StoredFile::Sync() {
  const Stamp now = Current();
  if (now == stored_) return;
  // Recorded before the attempt, so a refused store is tried again at the file's next change, not
  // at each Sync.
  stored_ = now;
  Store();
}

void StoredFile::Store() {
  // Size -1 means no file; an empty file has size 0 and is stored.
  if (stored_.size < 0) {
    storage_->Remove(key_);
    return;
  }
  std::ifstream in(file_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    log_->WarningOnce("local storage read " + key_,
                      "local storage: could not read " + file_.string() + " to keep it");
    return;
  }
  if (!storage_->SetBytes(key_, bytes)) {
    log_->WarningOnce("local storage write " + key_, "local storage: the browser refused to keep " +
                                                         file_.string() +
                                                         "; it lasts until the page closes");
  }
}

}  // namespace eng::web
