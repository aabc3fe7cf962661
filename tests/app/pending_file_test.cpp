/*
 * Tests a file that appears under its own name when it is complete and not before. PendingFile
 * tries the target when it is made, so a bad path is known before a long run; Commit then writes
 * the bytes and renames a temporary file onto the target. Each test lists the folder at the end,
 * so a temporary left behind shows up as an extra name.
 */
#include "app/pending_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

namespace fs = std::filesystem;

// A set, because directory iteration gives no fixed order.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string Contents(const fs::path& file) {
  // Binary mode keeps line endings as they are, so the comparison is byte for byte.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PendingFile, AppearsWholeOnCommitAndReplacesTheOldFile) {
  const ScopedTempDir folder;
  { std::ofstream(folder / "run.replay") << "old"; }
  PendingFile file(folder / "run.replay");
  ASSERT_TRUE(file.IsOpen()) << file.Error();
  EXPECT_EQ(Contents(folder / "run.replay"), "old") << "untouched until the commit";
  ASSERT_TRUE(file.Commit("new bytes")) << file.Error();
  EXPECT_EQ(Contents(folder / "run.replay"), "new bytes");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"run.replay"});
}

TEST(PendingFile, AnUnwritableTargetIsFoundAtOnceAndLeavesNothing) {
  const ScopedTempDir folder;
  fs::create_directory(folder / "a folder");
  // One target has no parent folder and the other is itself a folder. The error has to name the
  // target that was asked for, not the temporary file.
  for (const fs::path& target : {folder / "missing" / "run.replay", folder / "a folder"}) {
    SCOPED_TRACE(target.string());
    const PendingFile file(target);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_NE(file.Error().find(target.string()), std::string::npos) << file.Error();
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"a folder"});
  }
}

TEST(PendingFile, NoTemporaryFileOutlivesAFailedOrAbandonedWrite) {
  const ScopedTempDir folder;
  {
    const PendingFile abandoned(folder / "abandoned");
    ASSERT_TRUE(abandoned.IsOpen());
  }
  EXPECT_TRUE(fs::is_empty(folder.Path())) << "dropped without a commit";

  // The target turns into a folder while the run goes on: the rename fails.
  PendingFile file(folder / "late");
  ASSERT_TRUE(file.IsOpen());
  // This comes after a successful open, so Commit is the first to notice. A file cannot be renamed
  // over a folder.
  fs::create_directory(folder / "late");
  fs::create_directory(folder / "late" / "inside");
  EXPECT_FALSE(file.Commit("bytes"));
  EXPECT_NE(file.Error().find("late"), std::string::npos) << file.Error();
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"late"});
}

}  // namespace
}  // namespace gunrush
