/*
 * Checks that a line log of fixed capacity drops its oldest lines, and that its text can be loaded
 * back unchanged.
 */
#include "engine/platform/bounded_line_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::BoundedLineLog;

TEST(BoundedLineLog, KeepsOnlyTheMostRecentLines) {
  BoundedLineLog log(3);
  for (int i = 1; i <= 5; ++i) log.Add("event " + std::to_string(i));
  EXPECT_EQ(log.Text(), "event 3\nevent 4\nevent 5\n");

  // What an earlier visit stored, longer than the capacity and cut short after its last line.
  log.Load("a\nb\n\nc\nd\ne");
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Text(), "c\nd\ne\n");
  log.Add("f");
  EXPECT_EQ(log.Text(), "d\ne\nf\n");
}

TEST(BoundedLineLog, TextLoadsBackAsTheSameLines) {
  BoundedLineLog log(10);
  log.Add(R"({"event":"level_start","params":{"name":"Mr.Пер4ик"}})");
  log.Add("two\nlines\r\nin one");
  // Each carriage return and each line feed becomes a space of its own, so "\r\n" leaves two. An
  // entry thus stays one line and cannot split when the text is loaded below.
  EXPECT_EQ(log.Lines().back(), "two lines  in one");

  BoundedLineLog loaded(10);
  loaded.Load(log.Text());
  EXPECT_EQ(loaded.Lines(), log.Lines());
  loaded.Load("");
  EXPECT_TRUE(loaded.Lines().empty());
}

}  // namespace
