#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "engine/core/log.h"
#include "engine/platform/write_call.h"

namespace eng {

// One stored value. The alternative is the value's type: a key holds exactly one of them.
using PreferenceValue = std::variant<std::string, int, float>;
using PreferenceEntries = std::map<std::string, PreferenceValue, std::less<>>;

// The file format, version 1. Every byte of keys and string values is kept as it is, so a
// record says its lengths up front instead of relying on separators:
//
//   gunrush-preferences 1\n
//   <type> <key length> <value length>\n<key bytes><value bytes>\n     (any number of records)
//   end\n
//
// Type is 's' (raw bytes), 'i' (decimal int) or 'f' (the float's IEEE-754 bit pattern as 8 hex
// digits, so -0, NaN payloads and denormals come back bit for bit). Lengths are decimal byte
// counts. The closing "end" line tells a complete file from one cut off between two records.
//
// Gives nullopt for anything that is not exactly such a file; never reads past the input and
// never allocates more than the input's size, whatever lengths a record claims. A key that
// appears twice keeps its last value.
std::optional<PreferenceEntries> ParsePreferences(std::string_view bytes);
std::string SerializePreferences(const PreferenceEntries& entries);

// The persistent key-value store the game keeps between runs, backed by one file.
//
// Loading happens in the constructor. A missing file is an empty store. A file that cannot be
// read or parsed is moved aside to "<file>.corrupt-N" (N the first free number, so an earlier
// backup is never replaced), one warning names it, and the store starts empty.
//
// Save() replaces the file atomically (temporary file in the same folder, synced, renamed over
// the old one), creating the folder if needed; the destructor saves when there are unsaved
// changes. A failed save is not fatal: the values stay in memory, Save() returns false and the
// log gets one warning per run of failures rather than one per attempt.
class PreferenceStore {
 public:
  static constexpr std::string_view kFileName = "preferences.dat";
  // Files larger than this are treated as corrupt rather than read into memory.
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  // An empty path keeps the values in memory only: nothing is read or written. Saves write
  // through `write`.
  PreferenceStore(std::filesystem::path file, Log& log, WriteCall write = SystemWriteCall());
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // $XDG_DATA_HOME/gunrush when that variable holds an absolute path, else
  // $HOME/.local/share/gunrush; the working directory (".") when neither is usable.
  static std::filesystem::path DefaultDirectory();
  // The same rule with the environment passed in; null means unset.
  static std::filesystem::path DefaultDirectory(const char* xdgDataHome, const char* home);

  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);

  // Each getter gives the fallback when the key is missing or holds another type.
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  bool Save();
  // How many times Save has run, whatever came of it: the file changes only when this moves on.
  std::uint64_t SaveCount() const { return saveCount_; }

  // Moves on with every change to the values (loading included), so a reader that polls the
  // store can tell when there is something new to read.
  std::uint64_t ChangeCount() const { return changeCount_; }

  const std::filesystem::path& File() const { return file_; }

 private:
  void Load();
  void Set(std::string_view key, PreferenceValue value);
  // Gives the backup's path, or an empty path and the reason.
  std::filesystem::path MoveCorruptFileAside(std::error_code& error);
  bool WriteFile(std::string& error) const;

  std::filesystem::path file_;
  Log& log_;
  WriteCall write_;
  PreferenceEntries entries_;
  bool isDirty_ = false;
  // A corrupt file that could not be moved aside stays in the way: saving over it would lose it.
  bool isCorruptFileInTheWay_ = false;
  bool isSaveFailureReported_ = false;
  std::uint64_t saveCount_ = 0;
  std::uint64_t changeCount_ = 0;
};

}  // namespace eng
