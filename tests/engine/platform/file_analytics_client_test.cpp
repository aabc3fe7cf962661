/*
 * Exercises analytics reporting from an event to its stored or posted line. Events are formatted
 * as JSON and held in memory until a send or the client's destruction, then appended to a file or
 * posted as one batch. The fixture gives each test its own folder, a readable log and a fixed
 * clock. The failure tests pass in their own write call or fill a small real file system, then
 * check that whole lines remain and that one warning was logged. The last tests cover the default
 * file location and the choice between the file and HTTP clients.
 */
#include "engine/platform/file_analytics_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/analytics_settings.h"
#include "engine/platform/full_disk.h"
#include "engine/platform/http_analytics_client.h"
#include "engine/platform/write_call.h"
#include "tests/scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::FileAnalyticsClient;

// A last line without a line break is returned too, so a torn tail shows up as an entry, while a
// file that ends in a break gives no extra empty one. A file that cannot be opened reads as no
// lines.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Replaces the whole file with exactly these bytes; binary mode keeps line breaks untranslated.
// The parent folder must already exist, because a stream creates only the file.
void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The odd 123 milliseconds let a test check the fraction in the time stamp. A constant time also
// gives lines for the same event the same length, which the byte counts of the short-write test
// rely on.
std::chrono::system_clock::time_point FixedTime() {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000123));
}

// A fresh folder per test, removed afterwards, and a log the test can read.
class AnalyticsFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileAnalyticsClient> MakeClient(const fs::path& file) {
    return std::make_unique<FileAnalyticsClient>(file, log_, FixedTime);
  }

  // Comes before folder_, which is built from it: members are initialised in the order they are
  // declared.
  ScopedTempDir temp_;
  // Not there yet: the client creates it.
  const fs::path folder_ = temp_ / "analytics";
  // Declared ahead of log_, which writes into it, so that it exists first and is destroyed last.
  std::ostringstream logText_;
  eng::Log log_{logText_};
};

TEST_F(AnalyticsFileTest, ReportsWaitForSendThenAppendOneLineEach) {
  const fs::path file = folder_ / "state" / "gunrush" / "analytics.jsonl";
  auto client = MakeClient(file);
  client->ReportEvent("level_start", {{"level_number", 1}, {"level_name", "Level_1"}});
  client->ReportEvent("level_finish", {{"result", "Mr.Пер4ик \"won\"\n"}});
  // Reporting alone touches only memory; not even the file appears before the first send.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(client->PendingCount(), 2u);

  client->SendBufferedEvents();
  EXPECT_EQ(client->PendingCount(), 0u);
  auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  const auto first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["event"], "level_start");
  EXPECT_EQ(first["params"]["level_number"], 1);
  EXPECT_EQ(first["time"], "2023-11-14T22:13:20.123Z");
  // The value holds quotes and a line break. JSON escapes both, so the event still takes one line
  // of the file and parses back to the same text.
  EXPECT_EQ(nlohmann::json::parse(lines[1])["params"]["result"], "Mr.Пер4ик \"won\"\n");
  // Sending empties the pending events but leaves the recent lines, which hold the same text as
  // the file without the line breaks.
  EXPECT_EQ(std::vector<std::string>(client->RecentLines().begin(), client->RecentLines().end()),
            lines);

  client->SendBufferedEvents();  // nothing new: the file is left as it is
  client->ReportEvent("third", {});
  client->SendBufferedEvents();
  EXPECT_EQ(ReadLines(file).size(), 3u);
  EXPECT_EQ(log_.WarningCount(), 0);
}

TEST_F(AnalyticsFileTest, DestructionSendsAndALaterRunAppends) {
  const fs::path file = folder_ / "analytics.jsonl";
  // The client is a temporary, destroyed at the end of this statement, and its destructor does the
  // sending. Each such statement therefore stands for one complete run, and the second must append
  // to what the first left.
  MakeClient(file)->ReportEvent("first_run", {});
  MakeClient(file)->ReportEvent("second_run", {});
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "first_run");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "second_run");
}

TEST_F(AnalyticsFileTest, UnwritableFileWarnsOnceAndPlaysOn) {
  fs::create_directories(folder_);
  // This stream is a temporary as well, so the file is closed and on disk before the client tries
  // to use its path as a folder.
  std::ofstream(folder_ / "not-a-folder") << "x";
  // Even root cannot create a file under a regular file.
  auto client = MakeClient(folder_ / "not-a-folder" / "analytics.jsonl");
  for (int i = 0; i < 3; ++i) {
    client->ReportEvent("level_start", {{"level_number", i}});
    ASSERT_NO_THROW(client->SendBufferedEvents());
  }
  client.reset();
  // The limit is per client, not per batch: three failed sends and the destruction add up to one
  // warning.
  EXPECT_EQ(log_.WarningCount(), 1);
  EXPECT_NE(logText_.str().find("not-a-folder"), std::string::npos);
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file is valid JSON Lines: it ends in a line break and every line is one JSON document.
void ExpectWholeLines(const fs::path& file) {
  // The raw bytes are needed for the ending, since reading by lines hides whether the last one had
  // its break. An empty file passes.
  const std::string bytes = ReadBytes(file);
  if (!bytes.empty()) {
    EXPECT_EQ(bytes.back(), '\n') << "the file ends mid-line";
  }
  for (const std::string& line : ReadLines(file)) {
    EXPECT_TRUE(nlohmann::json::accept(line)) << "torn line: " << line.substr(0, 80) << "...";
  }
}

// The event names of the file's lines; "<torn>" for a line that is not JSON.
std::vector<std::string> EventsIn(const fs::path& file) {
  std::vector<std::string> events;
  for (const std::string& line : ReadLines(file)) {
    // The false turns off exceptions, so text that does not parse comes back as a discarded value.
    // A line that parses but is not an object would still throw in the value call below.
    const auto document = nlohmann::json::parse(line, nullptr, false);
    events.push_back(document.is_discarded() ? "<torn>" : document.value("event", "<none>"));
  }
  return events;
}

TEST_F(AnalyticsFileTest, AWriteCutShortKeepsOnlyTheWholeLinesThatLanded) {
  // Three lines of known lengths after one from an earlier run; the disk fills at each place
  // that matters: before anything lands, inside a line, just at a line's end, just after it.
  const fs::path file = folder_ / "analytics.jsonl";
  MakeClient(file)->ReportEvent("earlier_run", {});
  const std::string earlier = ReadBytes(file);
  // The formatted line carries no line break, so one byte is added for the one written to the
  // file.
  const auto lineSize = [](std::string_view name) {
    return eng::FormatAnalyticsLine(name, {}, FixedTime()).size() + 1;
  };
  const std::size_t a = lineSize("a");
  const std::size_t bb = lineSize("bb");
  struct Cut {
    std::size_t room;
    std::vector<std::string> kept;
  };
  // No row has room for all of "ccc", so each one loses at least one event. With a + bb - 1 bytes
  // only the line break of "bb" is missing, yet "bb" is dropped: a line counts as whole only with
  // its break.
  const std::vector<Cut> cuts = {
      {0, {}},
      {5, {}},
      {a - 1, {}},
      {a, {"a"}},
      {a + 1, {"a"}},
      {a + bb - 1, {"a"}},
      {a + bb, {"a", "bb"}},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE("room for " + std::to_string(cut.room) + " bytes");
    // Puts the file back to the one earlier line, because the previous round left its own lines
    // behind.
    WriteBytes(file, earlier);
    std::ostringstream logText;
    eng::Log log(logText);
    {
      // The client lives in an inner scope so that the checks below also cover what its destructor
      // does. Each round gets a new byte budget.
      eng::FileAnalyticsClient client(
          file, log, FixedTime, eng::test::DiskWithRoom(std::make_shared<std::size_t>(cut.room)));
      for (const char* name : {"a", "bb", "ccc"}) client.ReportEvent(name, {});
      client.SendBufferedEvents();
    }
    ExpectWholeLines(file);
    std::vector<std::string> expected = {"earlier_run"};
    expected.insert(expected.end(), cut.kept.begin(), cut.kept.end());
    EXPECT_EQ(EventsIn(file), expected);
    EXPECT_EQ(log.WarningCount(), 1);
    // The count covers the torn event and those behind it: with room for "a" and "bb" it is 3 - 2
    // = 1, with no room it is 3.
    EXPECT_NE(logText.str().find(std::to_string(3 - cut.kept.size()) + " event(s) dropped"),
              std::string::npos)
        << logText.str();

    // A run with a working disk must start on a fresh line. Had any part of a torn line stayed,
    // this event would be glued to it and read as "<torn>".
    MakeClient(file)->ReportEvent("next_run", {});
    expected.push_back("next_run");
    EXPECT_EQ(EventsIn(file), expected);
  }
}

TEST_F(AnalyticsFileTest, ATornLastLineIsCutOffOnOpeningWithOneWarning) {
  const fs::path file = folder_ / "analytics.jsonl";
  const std::string whole = eng::FormatAnalyticsLine("whole", {}, FixedTime()) + "\n";
  // A torn tail longer than the client's read-back chunk, so the search for the line start
  // crosses chunks.
  const std::string longTorn = "{\"event\": \"torn\", \"pad\": \"" + std::string(9000, 'x');
  struct Case {
    std::string bytes;
    std::vector<std::string> kept;
  };
  // In the first two rows the cut goes back to the break after the whole line. The last two
  // contain no break at all, so the search reaches the start of the file and nothing is kept.
  const std::vector<Case> cases = {
      {whole + "{\"event\": \"to", {"whole"}},
      {whole + longTorn, {"whole"}},
      {"{\"event\"", {}},
      {longTorn, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 60));
    fs::create_directories(folder_);
    WriteBytes(file, c.bytes);
    std::ostringstream logText;
    eng::Log log(logText);
    {
      FileAnalyticsClient client(file, log, FixedTime);
      client.ReportEvent("after", {});
      client.SendBufferedEvents();
      // A second batch shows that the cut belongs to opening the file: it must neither remove
      // "after" nor warn again.
      client.ReportEvent("later", {});
      client.SendBufferedEvents();
    }
    ExpectWholeLines(file);
    std::vector<std::string> expected = c.kept;
    expected.insert(expected.end(), {"after", "later"});
    EXPECT_EQ(EventsIn(file), expected);
    EXPECT_EQ(log.WarningCount(), 1);
    EXPECT_NE(logText.str().find("cut short"), std::string::npos) << logText.str();
  }
}

TEST_F(AnalyticsFileTest, AFullDiskLeavesValidLinesOnARealFileSystem) {
  const eng::test::TinyFileSystem disk(64 * 1024);
  if (!disk.IsMounted()) GTEST_SKIP() << disk.Why();
  const fs::path file = disk.Root() / "analytics.jsonl";
  // Written while there is still room, so the file already owns a partly used page when the disk
  // fills up.
  MakeClient(file)->ReportEvent("before_full", {});
  disk.Fill();
  // A line longer than a page cannot fit in what is left of the file's last page, so the
  // system's write stops short inside it: the case the cut is for.
  bool sawShortWrite = false;
  // Hands each write to the system unchanged and notes whether it took only part of the data.
  // Without that check the test could pass on a plain refusal and never reach the short write.
  const eng::WriteCall watched = [&](int fd, const void* data, std::size_t size) {
    const ssize_t count = ::write(fd, data, size);
    if (count >= 0 && static_cast<std::size_t>(count) < size) sawShortWrite = true;
    return count;
  };
  {
    FileAnalyticsClient client(file, log_, FixedTime, watched);
    client.ReportEvent("long", {{"pad", std::string(6000, 'x')}});
    client.ReportEvent("short", {});
    client.SendBufferedEvents();
  }
  EXPECT_TRUE(sawShortWrite);
  EXPECT_EQ(log_.WarningCount(), 1);
  ExpectWholeLines(file);
  // The event "short" is lost along with "long": nothing behind the cut line is kept.
  EXPECT_EQ(EventsIn(file), std::vector<std::string>{"before_full"});

  disk.MakeRoom();
  MakeClient(file)->ReportEvent("after_room", {});
  ExpectWholeLines(file);
  EXPECT_EQ(EventsIn(file), (std::vector<std::string>{"before_full", "after_room"}));
}

TEST_F(AnalyticsFileTest, RecentLinesKeepTheNewestWhenFull) {
  auto client = MakeClient(folder_ / "analytics.jsonl");
  const std::size_t total = eng::AnalyticsLineBuffer::kMaxRecentLines + 5;
  for (std::size_t i = 0; i < total; ++i) {
    client->ReportEvent("e", {{"i", static_cast<std::int64_t>(i)}});
  }
  ASSERT_EQ(client->RecentLines().size(), eng::AnalyticsLineBuffer::kMaxRecentLines);
  // Values 0 to 4 are the five beyond the limit, so the oldest line still held is 5.
  EXPECT_EQ(nlohmann::json::parse(client->RecentLines().front())["params"]["i"], 5);
  client->SendBufferedEvents();
  EXPECT_EQ(ReadLines(folder_ / "analytics.jsonl").size(), total);  // the file gets every one
}

TEST(AnalyticsFileLocation, FollowsTheStateDirectoryConvention) {
  struct Case {
    const char* xdgStateHome;
    const char* home;
    fs::path expected;
  };
  // An absolute state directory is used first, a relative one is passed over for the home folder,
  // and with neither the file lands in the current folder.
  const std::vector<Case> cases = {
      {"/xdg/state", "/home/u", "/xdg/state/gunrush/analytics.jsonl"},
      {"relative/state", "/home/u", "/home/u/.local/state/gunrush/analytics.jsonl"},
      {nullptr, "/home/u", "/home/u/.local/state/gunrush/analytics.jsonl"},
      {"", "", "./analytics.jsonl"},
      {nullptr, nullptr, "./analytics.jsonl"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileAnalyticsClient::DefaultFile(c.xdgStateHome, c.home), c.expected);
  }
}

TEST(AnalyticsHttp, SendPostsOneBatchAndAFailedPostWarnsOnce) {
  std::ostringstream logText;
  eng::Log log(logText);
  std::vector<std::string> bodies;
  bool accept = true;
  eng::HttpAnalyticsClient client(
      "https://collector.test/events",
      [&](std::string_view url, std::string_view body) {
        EXPECT_EQ(url, "https://collector.test/events");
        // The body is only a view, so it is copied to outlive the call.
        bodies.emplace_back(body);
        return accept;
      },
      log, FixedTime);
  client.ReportEvent("a", {});
  client.ReportEvent("b", {{"k", "v"}});
  client.SendBufferedEvents();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(std::count(bodies[0].begin(), bodies[0].end(), '\n'), 2);

  accept = false;
  for (int i = 0; i < 2; ++i) {
    client.ReportEvent("c", {});
    client.SendBufferedEvents();
  }
  // One accepted post and two refused ones: a failure does not stop later sends from trying, it
  // only silences further warnings.
  EXPECT_EQ(bodies.size(), 3u);
  EXPECT_EQ(log.WarningCount(), 1);
}

TEST(AnalyticsSettings, CollectorNeedsATransportElseTheFileServes) {
  std::ostringstream logText;
  eng::Log log(logText);
  const ScopedTempDir folder;
  const fs::path file = folder / "unused.jsonl";
  const auto settings =
      eng::ReadAnalyticsSettings(nlohmann::json{{"collectorUrl", "https://collector.test/e"}}, log);
  EXPECT_EQ(settings.collectorUrl, "https://collector.test/e");

  auto withoutTransport = eng::MakeAnalyticsClient({settings.collectorUrl, file}, log);
  // The cast gives null for another client type, so this checks which one was chosen.
  EXPECT_NE(dynamic_cast<FileAnalyticsClient*>(withoutTransport.get()), nullptr);
  EXPECT_NE(logText.str().find("https://collector.test/e"), std::string::npos);

  auto withTransport = eng::MakeAnalyticsClient(
      {settings.collectorUrl, file}, log, [](std::string_view, std::string_view) { return true; });
  EXPECT_NE(dynamic_cast<eng::HttpAnalyticsClient*>(withTransport.get()), nullptr);

  EXPECT_TRUE(
      eng::ReadAnalyticsSettings(nlohmann::json{{"collectorUrl", 5}}, log).collectorUrl.empty());
  EXPECT_TRUE(eng::ReadAnalyticsSettings(nlohmann::json(), log).collectorUrl.empty());
  EXPECT_EQ(log.WarningCount(), 1);
  EXPECT_FALSE(fs::exists(file));  // nothing was reported, so nothing was written
}

}  // namespace
