/*
 * Checks that a cache of parsed JSON files hands back the same document while a file's bytes stay
 * the same, parses again when they change, and keeps nothing for a file that has gone. Each test
 * rewrites one file in a temporary folder and reads it back through a single cache, so the order
 * of writes and reads within a test is what it tests.
 */
#include "engine/content/json_document_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scoped_temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

class JsonDocumentCacheTest : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of the statement, so the bytes are written
  // out before the next Read.
  void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  std::shared_ptr<const nlohmann::json> Read() {
    // Cleared first, so a message left by an earlier read cannot satisfy a later check.
    error_.clear();
    return cache_.Read(file_, "level.json", error_);
  }

  ScopedTempDir folder_;
  // Built from folder_, so it must stay declared after it.
  const fs::path file_ = folder_ / "documents.json";
  JsonDocumentCache cache_;
  std::string error_;
};

TEST_F(JsonDocumentCacheTest, AFileIsParsedOnceUntilItsBytesChange) {
  Write(R"({"speed": 1})");
  const auto first = Read();
  ASSERT_NE(first, nullptr) << error_;
  EXPECT_EQ(Read(), first) << "unchanged bytes give the document already parsed";

  // Same length, written at once: only the bytes tell the versions apart.
  Write(R"({"speed": 2})");
  const auto edited = Read();
  ASSERT_NE(edited, nullptr) << error_;
  EXPECT_NE(edited, first);
  EXPECT_EQ((*edited)["speed"], 2);
  EXPECT_EQ((*first)["speed"], 1) << "a document handed out is never changed under its holder";
  EXPECT_EQ(cache_.Size(), 1u);
}

TEST_F(JsonDocumentCacheTest, FaultsAreReportedAtEveryReadUntilMended) {
  Write(R"({"speed": 1})");
  ASSERT_NE(Read(), nullptr);
  Write(R"({"speed": })");
  // The second pass reads unchanged bad bytes, so a remembered failure must still give its
  // message.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(Read(), nullptr);
    EXPECT_NE(error_.find("level.json: bad JSON at line 1"), std::string::npos) << error_;
  }
  fs::remove(file_);
  EXPECT_EQ(Read(), nullptr) << "a file gone is gone, whatever was parsed from it before";
  EXPECT_EQ(error_, "level.json: no such file");
  EXPECT_EQ(cache_.Size(), 0u);
  Write(R"({"speed": 3})");
  const auto mended = Read();
  ASSERT_NE(mended, nullptr) << error_;
  EXPECT_EQ((*mended)["speed"], 3);
}

}  // namespace
}  // namespace eng
