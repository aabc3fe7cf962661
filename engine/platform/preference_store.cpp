/*
 * Keeps typed key-value pairs in memory and mirrors them to one file. The constructor loads and
 * parses that file; setters and deletes then touch only the map and mark it dirty. Save, called
 * directly or by the destructor, serialises the whole map and replaces the file. A file that fails
 * to load is moved aside first, and until that move succeeds Save writes nothing over it.
 */
#include "engine/platform/preference_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/platform/file_descriptor.h"

namespace eng {
namespace {

// Compared byte for byte, newline included, so changing the version number makes existing files
// fail to parse and be moved aside.
constexpr std::string_view kHeader = "gunrush-preferences 1\n";
constexpr std::string_view kEnd = "end\n";
// A length needs at most 20 decimal digits (2^64); looking further for its terminator would let
// a forged record make every step scan the rest of the input.
constexpr std::size_t kMaxLengthDigits = 20;
// Bounds the search for a free backup name; when all 1000 are taken, the move fails with
// file_exists.
constexpr int kMaxBackups = 1000;

// Walks the input front to back; every step checks what is left before taking anything.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  bool AtEnd() const { return rest_.empty(); }

  bool Skip(std::string_view expected) {
    // A mismatch consumes nothing, which lets the parser try the end line and then read the same
    // bytes as a record.
    if (!rest_.starts_with(expected)) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }

  std::optional<char> Char() {
    if (rest_.empty()) return std::nullopt;
    const char c = rest_.front();
    rest_.remove_prefix(1);
    return c;
  }

  // Unsigned decimal digits followed by the terminator, which is consumed too.
  std::optional<std::size_t> Count(char terminator) {
    // The window is 20 digits plus the terminator. A result of 0 means there were no digits, and
    // npos means the terminator is not within those 21 bytes.
    const std::size_t end = rest_.substr(0, kMaxLengthDigits + 1).find(terminator);
    if (end == 0 || end == std::string_view::npos) return std::nullopt;
    std::size_t count = 0;
    const char* last = rest_.data() + end;
    // For an unsigned type from_chars takes no minus sign and reports overflow, so "-1" and a
    // count too large for size_t are refused. Stopping before the terminator catches stray
    // characters, as in "12x".
    const auto [stop, error] = std::from_chars(rest_.data(), last, count);
    if (error != std::errc{} || stop != last) return std::nullopt;
    rest_.remove_prefix(end + 1);
    return count;
  }

  std::optional<std::string_view> Take(std::size_t count) {
    // Checked first because substr would quietly return a shorter piece. A record claiming more
    // bytes than are left is refused before anything is copied.
    if (count > rest_.size()) return std::nullopt;
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return taken;
  }

 private:
  std::string_view rest_;
};

// Accepts the text only when the number uses all of it and fits the type: "12" parses as an int,
// "12 " does not.
template <typename Number>
std::optional<Number> ParseWhole(std::string_view text, int base) {
  Number number{};
  const char* last = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), last, number, base);
  if (text.empty() || error != std::errc{} || stop != last) return std::nullopt;
  return number;
}

constexpr std::size_t kFloatDigits = 8;

std::string EncodeFloat(float value) {
  static constexpr std::string_view kHexDigits = "0123456789abcdef";
  const auto bits = std::bit_cast<std::uint32_t>(value);
  std::string text(kFloatDigits, '0');
  for (std::size_t i = 0; i < kFloatDigits; ++i) {
    // The highest four bits come first: the shift is 28 for i = 0 and 0 for i = 7. The value 1.0f
    // has the bits 0x3f800000 and is written as "3f800000".
    text[i] = kHexDigits[(bits >> (4 * (kFloatDigits - 1 - i))) & 0xFu];
  }
  return text;
}

// An unknown type letter or a malformed number gives nullopt, and ParsePreferences then rejects
// the whole file instead of skipping the record.
std::optional<PreferenceValue> DecodeValue(char type, std::string_view text) {
  switch (type) {
    case 's':
      return PreferenceValue(std::in_place_type<std::string>, text);
    case 'i':
      if (const auto number = ParseWhole<int>(text, 10)) return PreferenceValue(*number);
      return std::nullopt;
    case 'f':
      // ParseWhole would also take a shorter run of digits, so the fixed width is checked
      // separately.
      if (text.size() != kFloatDigits) return std::nullopt;
      if (const auto bits = ParseWhole<std::uint32_t>(text, 16)) {
        return PreferenceValue(std::bit_cast<float>(*bits));
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The key "hp" with the int 25 becomes "i 2 2\nhp25\n". Only the lengths separate key from value,
// so both may contain spaces or newlines without escaping.
void AppendRecord(std::string& out, char type, std::string_view key, std::string_view value) {
  out += type;
  out += ' ';
  out += std::to_string(key.size());
  out += ' ';
  out += std::to_string(value.size());
  out += '\n';
  out += key;
  out += value;
  out += '\n';
}

// Gives null both for a missing key and for a key holding another type, which is how the getters
// use one test for their fallback. The pointer refers into the map, so it must not outlive a
// change to that entry.
template <typename T>
const T* FindAs(const PreferenceEntries& entries, std::string_view key) {
  const auto found = entries.find(key);
  return found == entries.end() ? nullptr : std::get_if<T>(&found->second);
}

std::string ErrnoMessage() { return std::error_code(errno, std::generic_category()).message(); }

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) return std::nullopt;
  std::string bytes;
  char chunk[64 * 1024];
  while (true) {
    const ssize_t count = ::read(fd.Get(), chunk, sizeof chunk);
    // A signal interrupted the read before it delivered data, so trying again loses nothing.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    // Zero means end of file. An empty file therefore gives an empty string, which fails the
    // header check and counts as corrupt.
    if (count == 0) return bytes;
    // Checked before appending, so the string never grows past the limit; a file of exactly
    // kMaxFileBytes still loads.
    if (bytes.size() + static_cast<std::size_t>(count) > PreferenceStore::kMaxFileBytes) {
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

std::optional<PreferenceEntries> ParsePreferences(std::string_view bytes) {
  Reader in(bytes);
  if (!in.Skip(kHeader)) return std::nullopt;
  PreferenceEntries entries;
  // The end line is tried before each record. The two cannot be confused, because a record's
  // second byte is a space. Input that runs out without an end line fails inside the loop, at the
  // first step that finds too little left.
  while (!in.Skip(kEnd)) {
    const auto type = in.Char();
    if (!type || !in.Skip(" ")) return std::nullopt;
    const auto keyLength = in.Count(' ');
    if (!keyLength) return std::nullopt;
    const auto valueLength = in.Count('\n');
    if (!valueLength) return std::nullopt;
    const auto key = in.Take(*keyLength);
    if (!key) return std::nullopt;
    const auto text = in.Take(*valueLength);
    if (!text || !in.Skip("\n")) return std::nullopt;
    auto value = DecodeValue(*type, *text);
    if (!value) return std::nullopt;
    entries.insert_or_assign(std::string(*key), std::move(*value));
  }
  // Bytes after the end line make the whole file invalid.
  if (!in.AtEnd()) return std::nullopt;
  return entries;
}

// The map is walked in key order, so the same entries give the same bytes whatever order they were
// set in.
std::string SerializePreferences(const PreferenceEntries& entries) {
  std::string out(kHeader);
  for (const auto& [key, value] : entries) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      AppendRecord(out, 's', key, *text);
    } else if (const auto* number = std::get_if<int>(&value)) {
      AppendRecord(out, 'i', key, std::to_string(*number));
    } else {
      // Only float is left of the three alternatives. A type added to PreferenceValue needs its
      // own branch here and in DecodeValue, or std::get throws.
      AppendRecord(out, 'f', key, EncodeFloat(std::get<float>(value)));
    }
  }
  out += kEnd;
  return out;
}

// The log is held by reference and used by Load and by failing saves, including one from the
// destructor, so it must outlive the store.
PreferenceStore::PreferenceStore(std::filesystem::path file, Log& log, WriteCall write)
    : file_(std::move(file)), log_(log), write_(std::move(write)) {
  Load();
}

PreferenceStore::~PreferenceStore() {
  if (isDirty_) Save();
}

std::filesystem::path PreferenceStore::DefaultDirectory() {
  return DefaultDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::filesystem::path PreferenceStore::DefaultDirectory(const char* xdgDataHome, const char* home) {
  constexpr std::string_view kAppFolder = "gunrush";
  // A relative XDG_DATA_HOME is invalid by its own convention and is ignored.
  if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute()) {
    return std::filesystem::path(xdgDataHome) / kAppFolder;
  }
  // An empty HOME counts as unset; joining onto it would give the relative path
  // ".local/share/gunrush".
  if (home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / kAppFolder;
  }
  return ".";
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Set(key, PreferenceValue(std::in_place_type<std::string>, value));
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  Set(key, PreferenceValue(std::in_place_type<int>, value));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  Set(key, PreferenceValue(std::in_place_type<float>, value));
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto* value = FindAs<std::string>(entries_, key);
  return value != nullptr ? *value : std::string(fallback);
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
  const auto* value = FindAs<int>(entries_, key);
  return value != nullptr ? *value : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
  const auto* value = FindAs<float>(entries_, key);
  return value != nullptr ? *value : fallback;
}

bool PreferenceStore::HasKey(std::string_view key) const { return entries_.contains(key); }

void PreferenceStore::DeleteKey(std::string_view key) {
  const auto found = entries_.find(key);
  // Deleting a missing key leaves the dirty flag and the change count alone, so it causes no save
  // and wakes no polling reader.
  if (found == entries_.end()) return;
  entries_.erase(found);
  isDirty_ = true;
  ++changeCount_;
}

void PreferenceStore::DeleteAll() {
  if (entries_.empty()) return;
  entries_.clear();
  isDirty_ = true;
  ++changeCount_;
}

bool PreferenceStore::Save() {
  ++saveCount_;
  if (file_.empty()) {  // kept in memory only: nothing to write
    isDirty_ = false;
    return true;
  }
  std::string error;
  // The move that failed during loading is tried again on each save, since its cause may have
  // gone. Only success clears the flag and lets the write below go ahead.
  if (isCorruptFileInTheWay_) {
    std::error_code moveError;
    if (MoveCorruptFileAside(moveError).empty()) {
      error = "the unreadable file there could not be moved aside: " + moveError.message();
    } else {
      isCorruptFileInTheWay_ = false;
    }
  }
  // The dirty flag is dropped only after the write succeeds, so after a failure the destructor
  // still tries once more.
  if (error.empty() && WriteFile(error)) {
    isDirty_ = false;
    // Success arms the warning again, so the next run of failures is logged too.
    isSaveFailureReported_ = false;
    return true;
  }
  if (!isSaveFailureReported_) {
    isSaveFailureReported_ = true;
    log_.Warning("cannot save preferences to " + Quoted(file_) + " (" + error +
                 "); they are kept in memory only");
  }
  return false;
}

void PreferenceStore::Load() {
  if (file_.empty()) return;
  std::error_code statusError;
  const auto status = std::filesystem::status(file_, statusError);
  // Other status errors are not reported here: they fall through, do not count as a regular file,
  // and are handled like an unreadable one.
  if (status.type() == std::filesystem::file_type::not_found) return;

  // Only regular files are opened: opening a pipe or device could block or never end.
  std::optional<PreferenceEntries> parsed;
  if (std::filesystem::is_regular_file(status)) {
    if (const auto bytes = ReadWholeFile(file_)) parsed = ParsePreferences(*bytes);
  }
  if (parsed) {
    entries_ = std::move(*parsed);
    // The change count moves but the store is not marked dirty, because memory and file now agree.
    ++changeCount_;
    return;
  }

  std::error_code moveError;
  const auto backup = MoveCorruptFileAside(moveError);
  if (!backup.empty()) {
    log_.Warning("preferences file " + Quoted(file_) + " is corrupt or unreadable; kept it as " +
                 Quoted(backup) + " and started with no preferences");
    return;
  }
  isCorruptFileInTheWay_ = true;
  log_.Warning("preferences file " + Quoted(file_) +
               " is corrupt or unreadable and could not be moved aside (" + moveError.message() +
               "); started with no preferences and will not save over it");
}

// Each call marks the store dirty and moves the change count, even when the new value equals the
// old one. The previous value's type does not matter: assigning the variant replaces it.
void PreferenceStore::Set(std::string_view key, PreferenceValue value) {
  // The map's std::less<> allows a lookup by string_view, so a std::string key is built only for a
  // new entry.
  const auto found = entries_.find(key);
  if (found != entries_.end()) {
    found->second = std::move(value);
  } else {
    entries_.emplace(std::string(key), std::move(value));
  }
  isDirty_ = true;
  ++changeCount_;
}

std::filesystem::path PreferenceStore::MoveCorruptFileAside(std::error_code& error) {
  for (int number = 1; number <= kMaxBackups; ++number) {
    std::filesystem::path backup = file_;
    backup += ".corrupt-" + std::to_string(number);
    std::error_code statusError;
    // symlink_status, so that even a dangling link counts as taken.
    if (std::filesystem::symlink_status(backup, statusError).type() !=
        std::filesystem::file_type::not_found) {
      // A failed status lookup lands here as well, since its type is not not_found, and the next
      // number is tried.
      continue;
    }
    std::filesystem::rename(file_, backup, error);
    // A failed rename ends the search, with its reason in `error`; only names already in use lead
    // to another number.
    if (error) return {};
    return backup;
  }
  error = std::make_error_code(std::errc::file_exists);
  return {};
}

bool PreferenceStore::WriteFile(std::string& error) const {
  const auto folder = file_.parent_path();
  std::error_code folderError;
  // The parent is empty for a bare file name such as "preferences.dat", and then there is no
  // folder to create.
  if (!folder.empty() && !std::filesystem::is_directory(folder, folderError)) {
    std::filesystem::create_directories(folder, folderError);
    if (folderError) {
      error = "cannot create folder " + Quoted(folder) + ": " + folderError.message();
      return false;
    }
  }

  // The temporary file sits beside the target so that the rename stays within one file system
  // and is atomic: a crash leaves either the old file or the new one, never half of one.
  std::filesystem::path temporary = file_;
  temporary += ".tmp";
  const std::string bytes = SerializePreferences(entries_);
  {
    // O_TRUNC discards whatever an interrupted save left under the temporary name.
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.IsOpen()) {
      error = "cannot create " + Quoted(temporary) + ": " + ErrnoMessage();
      return false;
    }
    // The data must be on disk before the rename makes it the file, or a power cut could leave
    // an empty file under the real name.
    std::error_code writeError;
    WriteFully(fd.Get(), bytes, write_, writeError);
    // Sync and close run only when the write reported no error, which keeps the write's own error
    // for the message. Close is checked too, because some file systems report a failed write only
    // then.
    if (!writeError && (::fsync(fd.Get()) != 0 || !fd.Close())) {
      writeError = std::error_code(errno, std::generic_category());
    }
    if (writeError) {
      error = "cannot write " + Quoted(temporary) + ": " + writeError.message();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code renameError;
  std::filesystem::rename(temporary, file_, renameError);
  // A failed rename leaves the old file as it was, so only the temporary one needs removing.
  if (renameError) {
    error = "cannot replace the file: " + renameError.message();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace eng
