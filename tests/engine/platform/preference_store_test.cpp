/*
 * Tests a store of typed key-value preferences against real files: what survives a round trip,
 * what happens to a damaged file and what a failed save leaves behind. The fixture's stores share
 * one file path and one log, so a test writes through one store, lets it go and reads through a
 * new one. Scope matters throughout, because destroying a store saves its unsaved changes. The
 * format tests call the parser directly on bytes in memory, and the damaged samples serve both
 * them and the store.
 */
#include "engine/platform/preference_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/full_disk.h"
#include "tests/scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::PreferenceStore;

// Binary mode and stream-buffer iterators keep whitespace and line endings as they are. A file
// that can't be opened reads as an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FileNamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Since 7 and 256 share no factor, each full run of 256 positions holds every byte value once, in
// scattered order: position 36 gives 252 and position 37 gives 259 % 256 = 3.
std::string EveryByteRepeated(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
  return bytes;
}

// Each test gets a fresh folder of its own, removed afterwards, and a log it can read back.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  // Back to an empty folder, for the next case of a table.
  void EmptyFolder() const {
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
  }
  fs::path File() const { return folder_ / PreferenceStore::kFileName; }
  fs::path Backup(int number) const {
    return folder_ /
           (std::string(PreferenceStore::kFileName) + ".corrupt-" + std::to_string(number));
  }
  std::unique_ptr<PreferenceStore> Open() {
    return std::make_unique<PreferenceStore>(File(), log_);
  }
  long LogLines() const {
    const std::string text = logText_.str();
    return std::count(text.begin(), text.end(), '\n');
  }

  // Declaration order matters here: folder_ is read from temp_, and log_ is built on logText_.
  // Destruction runs in reverse, so the log goes before its stream and the temporary folder goes
  // last.
  ScopedTempDir temp_;
  const fs::path folder_ = temp_.Path();
  std::ostringstream logText_;
  eng::Log log_{logText_};
};

struct AwkwardString {
  const char* name;
  std::string bytes;
};

// Built once and returned by reference, so calls inside loops don't rebuild the megabyte string.
// The nul case passes its length, as a plain literal would stop after the a.
const std::vector<AwkwardString>& AwkwardStrings() {
  static const std::vector<AwkwardString> kCases = {
      {"empty", ""},
      {"one megabyte of every byte", EveryByteRepeated(1 << 20)},
      {"cyrillic", "Mr.Пер4ик"},
      {"invalid utf-8", "\xff\xfe"},
      {"embedded nul", std::string("a\0b\0", 4)},
      {"newlines", "\nline one\r\nline two\n"},
      {"looks like a record", "s 3 3\nabc\n"},
      {"looks like the end", "end\n"},
  };
  return kCases;
}

TEST_F(PreferenceStoreTest, AwkwardKeysAndStringsComeBackByteExactFromTheFile) {
  {
    auto store = Open();
    for (std::size_t i = 0; i < AwkwardStrings().size(); ++i) {
      const auto& awkward = AwkwardStrings()[i];
      // Each string is tried as a value and as part of a key. The stored index tells which key was
      // found, so two keys taken for each other would show.
      store->SetString("value " + std::to_string(i), awkward.bytes);
      store->SetInt("key " + awkward.bytes, static_cast<int>(i));
    }
    ASSERT_TRUE(store->Save());
  }
  const auto store = Open();
  for (std::size_t i = 0; i < AwkwardStrings().size(); ++i) {
    const auto& awkward = AwkwardStrings()[i];
    SCOPED_TRACE(awkward.name);
    EXPECT_TRUE(store->GetString("value " + std::to_string(i), "missing") == awkward.bytes);
    EXPECT_EQ(store->GetInt("key " + awkward.bytes, -1), static_cast<int>(i));
  }
  EXPECT_EQ(log_.WarningCount(), 0);
}

TEST_F(PreferenceStoreTest, NumbersComeBackBitExact) {
  using Limits = std::numeric_limits<float>;
  const std::vector<float> floats = {0.0f,
                                     -0.0f,
                                     Limits::denorm_min(),
                                     -Limits::min(),
                                     Limits::max(),
                                     Limits::lowest(),
                                     Limits::infinity(),
                                     -Limits::infinity(),
                                     1.0f / 3.0f,
                                     std::bit_cast<float>(std::uint32_t{0x7fc12345})};
  const std::vector<int> ints = {0, -1, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max()};
  {
    auto store = Open();
    for (std::size_t i = 0; i < floats.size(); ++i)
      store->SetFloat("f" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < ints.size(); ++i) store->SetInt("i" + std::to_string(i), ints[i]);
    ASSERT_TRUE(store->Save());
  }
  const auto store = Open();
  for (std::size_t i = 0; i < floats.size(); ++i) {
    // Compares bits because == calls 0.0 and -0.0 equal and a NaN unequal to itself. The fallback
    // 5 is not among the values, so a lost key can't pass for a stored one.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store->GetFloat("f" + std::to_string(i), 5.0f)),
              std::bit_cast<std::uint32_t>(floats[i]))
        << "float " << i;
  }
  for (std::size_t i = 0; i < ints.size(); ++i) {
    EXPECT_EQ(store->GetInt("i" + std::to_string(i), 5), ints[i]);
  }
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneTypeAndOtherTypesReadAsTheFallback) {
  auto store = Open();
  store->SetInt("Nickname", 7);
  // Replaces the int rather than sitting beside it, so the GetInt below yields its fallback 42 and
  // not 7.
  store->SetString("Nickname", "Mr.Пер4ик");
  EXPECT_EQ(store->GetString("Nickname"), "Mr.Пер4ик");
  EXPECT_EQ(store->GetInt("Nickname", 42), 42);
  EXPECT_EQ(store->GetFloat("Nickname", 1.5f), 1.5f);

  store->SetFloat("Nickname", 2.5f);
  EXPECT_EQ(store->GetString("Nickname", "none"), "none");
  EXPECT_EQ(store->GetFloat("Nickname"), 2.5f);

  EXPECT_FALSE(store->HasKey("Missing"));
  EXPECT_EQ(store->GetString("Missing"), "");
  EXPECT_EQ(store->GetInt("Missing"), 0);
  EXPECT_EQ(store->GetFloat("Missing"), 0.0f);
}

TEST_F(PreferenceStoreTest, DeletionsAreSavedToo) {
  {
    auto store = Open();
    store->SetString("a", "1");
    store->SetString("b", "2");
    store->SetString("c", "3");
    ASSERT_TRUE(store->Save());
    // The first save already put b in the file, so the second has to rewrite the file without it.
    store->DeleteKey("b");
    ASSERT_TRUE(store->Save());
  }
  {
    auto store = Open();
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_TRUE(store->HasKey("c"));
    // No Save follows; the destructor at the end of this block has to write the deletion.
    store->DeleteAll();
  }
  const auto store = Open();
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_FALSE(store->HasKey("c"));
}

TEST_F(PreferenceStoreTest, DestructionSavesOnlyUnsavedChanges) {
  { const auto untouched = Open(); }
  EXPECT_FALSE(fs::exists(File())) << "nothing changed, so nothing should be written";

  { Open()->SetString("Nickname", "Bob"); }
  EXPECT_EQ(Open()->GetString("Nickname"), "Bob");
}

TEST_F(PreferenceStoreTest, SaveCreatesMissingFoldersAndLeavesOnlyTheFile) {
  const fs::path nested = folder_ / "a" / "b";
  {
    PreferenceStore store(nested / PreferenceStore::kFileName, log_);
    store.SetInt("x", 1);
    ASSERT_TRUE(store.Save());
    store.SetInt("x", 2);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(FileNamesIn(nested), std::vector<std::string>{"preferences.dat"});
  EXPECT_EQ(PreferenceStore(nested / PreferenceStore::kFileName, log_).GetInt("x"), 2);
}

struct CorruptCase {
  const char* name;
  std::string bytes;
};

std::vector<CorruptCase> CorruptCases() {
  const std::string valid = "gunrush-preferences 1\ns 8 3\nNicknameBob\ni 1 2\nn42\nend\n";
  // Lengths are wrong in both directions: 500 runs past the end of the data, while 1 1 leaves a
  // second v where the newline belongs. The garbage needs an explicit length because its first
  // byte is nul.
  return {
      {"empty file", ""},
      {"bad header", "hello world\n"},
      {"other version", "gunrush-preferences 2\nend\n"},
      {"cut inside a record", valid.substr(0, 33)},
      {"cut between records", valid.substr(0, valid.size() - 4)},
      {"value longer than the file", "gunrush-preferences 1\ns 1 500\nkv\nend\n"},
      {"value shorter than claimed", "gunrush-preferences 1\ns 1 1\nkvv\nend\n"},
      {"forged huge length", "gunrush-preferences 1\ns 1 99999999999999999999999\nkv\nend\n"},
      {"negative length", "gunrush-preferences 1\ns 1 -1\nk\nend\n"},
      {"unknown type", "gunrush-preferences 1\nx 1 1\nkv\nend\n"},
      {"int that is not a number", "gunrush-preferences 1\ni 1 3\nk4x2\nend\n"},
      {"int out of range", "gunrush-preferences 1\ni 1 10\nk9999999999\nend\n"},
      {"float with too few digits", "gunrush-preferences 1\nf 1 7\nk3f80000\nend\n"},
      {"bytes after the end", valid + "x"},
      {"garbage", std::string("\x00\xff\x13gunrush\n\n\x7f", 12)},
  };
}

TEST(PreferenceStoreFormat, RejectsEveryCorruptKind) {
  for (const auto& corrupt : CorruptCases()) {
    EXPECT_FALSE(eng::ParsePreferences(corrupt.bytes).has_value()) << corrupt.name;
  }
}

TEST(PreferenceStoreFormat, RejectsEveryCutOfAValidFile) {
  const std::string valid = eng::SerializePreferences(
      {{"Nickname", std::string("Mr.Пер4ик\n")}, {"level", 3}, {"volume", 0.5f}});
  ASSERT_TRUE(eng::ParsePreferences(valid).has_value());
  // Stops one byte short of the full size, so even the loss of the final newline must be rejected.
  for (std::size_t size = 0; size < valid.size(); ++size) {
    EXPECT_FALSE(eng::ParsePreferences(valid.substr(0, size)).has_value()) << "cut at " << size;
  }
}

TEST(PreferenceStoreFormat, AcceptsNoRecordsAndKeepsTheLastOfADuplicateKey) {
  EXPECT_EQ(eng::ParsePreferences("gunrush-preferences 1\nend\n"), eng::PreferenceEntries{});
  // Here k is first the string a and then the int 12; the later record wins even though its type
  // differs.
  const auto parsed = eng::ParsePreferences("gunrush-preferences 1\ns 1 1\nka\ni 1 2\nk12\nend\n");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, (eng::PreferenceEntries{{"k", 12}}));
}

TEST_F(PreferenceStoreTest, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
  for (const auto& corrupt : CorruptCases()) {
    SCOPED_TRACE(corrupt.name);
    // Frees the name Backup(1) for each case; with older backups left in place the copy would take
    // another number.
    EmptyFolder();
    // The log lives as long as the whole test, so each case measures the increase rather than the
    // total.
    const int warningsBefore = log_.WarningCount();
    const long linesBefore = LogLines();
    WriteBytes(File(), corrupt.bytes);
    {
      auto store = Open();
      EXPECT_FALSE(store->HasKey("Nickname"));
      EXPECT_EQ(log_.WarningCount(), warningsBefore + 1);
      EXPECT_EQ(LogLines(), linesBefore + 1);
      EXPECT_NE(logText_.str().find(File().string()), std::string::npos);

      store->SetString("Nickname", "Bob");
      EXPECT_TRUE(store->Save());
    }
    EXPECT_TRUE(ReadBytes(Backup(1)) == corrupt.bytes) << "the backup must hold the original bytes";
    EXPECT_EQ(Open()->GetString("Nickname"), "Bob");
    EXPECT_EQ(log_.WarningCount(), warningsBefore + 1);
  }
}

TEST_F(PreferenceStoreTest, ABackupNeverReplacesAnEarlierOne) {
  // Leaves number 2 as a gap. The first damaged file takes 2, the lowest free number; the next has
  // to skip 3 and takes 4.
  WriteBytes(Backup(1), "first");
  WriteBytes(Backup(3), "third");
  WriteBytes(File(), "second");
  { const auto store = Open(); }
  WriteBytes(File(), "fourth");
  { const auto store = Open(); }

  EXPECT_EQ(ReadBytes(Backup(1)), "first");
  EXPECT_EQ(ReadBytes(Backup(2)), "second");
  EXPECT_EQ(ReadBytes(Backup(3)), "third");
  EXPECT_EQ(ReadBytes(Backup(4)), "fourth");
  EXPECT_EQ(log_.WarningCount(), 2);
}

TEST_F(PreferenceStoreTest, AnUnwritableLocationWarnsOnceAndKeepsTheValues) {
  // A regular file where a folder should be blocks writes even for root, unlike permissions.
  const fs::path blocker = folder_ / "blocker";
  WriteBytes(blocker, "not a folder");
  {
    PreferenceStore store(blocker / "sub" / PreferenceStore::kFileName, log_);
    store.SetString("Nickname", "Bob");
    // Parent folders can't be made below a regular file, so both saves fail while the values stay
    // readable in memory.
    EXPECT_FALSE(store.Save());
    store.SetInt("level", 2);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(store.GetString("Nickname"), "Bob");
    EXPECT_EQ(store.GetInt("level"), 2);

    fs::remove(blocker);
    // No value changes between the last failed save and this one, so the store must still count
    // its values as unsaved. The read at the end of the test confirms that they reached the file.
    EXPECT_TRUE(store.Save()) << "the store should recover once the location is writable";
  }
  EXPECT_EQ(log_.WarningCount(), 1);
  EXPECT_EQ(LogLines(), 1);
  EXPECT_NE(logText_.str().find("blocker"), std::string::npos);
  EXPECT_EQ(PreferenceStore(blocker / "sub" / PreferenceStore::kFileName, log_).GetInt("level"), 2);
}

// A save that fails part way must leave the file as it was and nothing beside it, and the
// values must still save once the disk has room again.
TEST_F(PreferenceStoreTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    std::size_t room;  // bytes the disk takes before it is full
    bool isTemporaryNameTaken;
  };
  // The new file would start with a 22-byte header, a length line of 8 bytes (s 8 100 and its
  // newline) and the 8-byte key, so room for 40 bytes runs out two bytes into the value. The
  // largest size_t acts as unlimited room.
  const std::vector<Case> cases = {
      {"full before the first byte", 0, false},
      {"full inside the header", 5, false},
      {"full inside a record", 40, false},
      {"a folder where the temporary file goes", std::size_t(-1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    {
      PreferenceStore old(File(), log_);
      old.SetString("Nickname", "Old");
      ASSERT_TRUE(old.Save());
    }
    const std::string oldBytes = ReadBytes(File());
    // The += extends the file name itself and gives preferences.dat.tmp, where /= would make a
    // path below the file.
    fs::path temporary = File();
    temporary += ".tmp";
    if (c.isTemporaryNameTaken) fs::create_directory(temporary);
    // Taken after the blocking folder is made, so in that case the folder is part of the expected
    // list.
    const std::vector<std::string> namesBefore = FileNamesIn(folder_);

    // The count is shared with the simulated disk, so raising it below gives room to the same
    // store without reopening it.
    const auto room = std::make_shared<std::size_t>(c.room);
    PreferenceStore store(File(), log_, eng::test::DiskWithRoom(room));
    store.SetString("Nickname", std::string(100, 'N'));
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadBytes(File()), oldBytes);
    EXPECT_EQ(FileNamesIn(folder_), namesBefore);

    *room = std::size_t(-1);
    if (c.isTemporaryNameTaken) fs::remove(temporary);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(File(), log_).GetString("Nickname"), std::string(100, 'N'));
    EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"preferences.dat"});
  }
}

TEST_F(PreferenceStoreTest, AFullDiskKeepsTheOldFileOnARealFileSystem) {
  const eng::test::TinyFileSystem disk(64 * 1024);
  if (!disk.IsMounted()) GTEST_SKIP() << disk.Why();
  const fs::path folder = disk.Root() / "gunrush";
  const fs::path file = folder / PreferenceStore::kFileName;
  {
    PreferenceStore old(file, log_);
    old.SetString("Nickname", "Old");
    ASSERT_TRUE(old.Save());
  }
  const std::string oldBytes = ReadBytes(file);
  disk.Fill();
  {
    PreferenceStore store(file, log_);
    store.SetString("Nickname", std::string(8000, 'N'));
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadBytes(file), oldBytes);
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"preferences.dat"});
    // Room returns while the store is still alive. No Save follows, so its destructor at the
    // closing brace has to retry the write, and the last check reads the result.
    disk.MakeRoom();
  }
  EXPECT_EQ(PreferenceStore(file, log_).GetString("Nickname"), std::string(8000, 'N'));
}

TEST(PreferenceStoreDefaultDirectory, FollowsTheDataHomeRules) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    const char* expected;
  };
  // An absolute data home wins even without a home. A relative, empty or unset one falls back to
  // .local/share under the home, and with neither usable the result is the current folder, with no
  // gunrush added.
  const Case cases[] = {
      {"/data/xdg", "/home/u", "/data/xdg/gunrush"},
      {"relative/xdg", "/home/u", "/home/u/.local/share/gunrush"},
      {"", "/home/u", "/home/u/.local/share/gunrush"},
      {nullptr, "/home/u", "/home/u/.local/share/gunrush"},
      {"/data/xdg", nullptr, "/data/xdg/gunrush"},
      {nullptr, nullptr, "."},
      {nullptr, "", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PreferenceStore::DefaultDirectory(c.xdgDataHome, c.home), fs::path(c.expected))
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
