/*
 * Checks that two live temporary folders differ and that a filled one vanishes at scope end.
 */
#include "tests/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(ScopedTempDir, EachIsItsOwnAndGoesAwayWithItsFiles) {
  fs::path first;
  {
    const ScopedTempDir a;
    const ScopedTempDir b;
    // A copy, since Path() returns a reference into a.
    first = a.Path();
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_TRUE(fs::is_directory(a.Path()));
    std::ofstream(a / "file") << "x";
    // Nested folders go only by recursive removal.
    fs::create_directories(a / "sub" / "deeper");
  }
  EXPECT_FALSE(fs::exists(first));
}

}  // namespace
