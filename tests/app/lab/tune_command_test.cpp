#include "app/lab/tune_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/command_line.h"

namespace gunrush::lab {
namespace {

struct BadLine {
  std::vector<std::string> arguments;
  std::string message;
};

TEST(TuneCommand, RefusesABadCommandLineWithOneClearLine) {
  EXPECT_EQ(ParseCommandLine({"tune", "--target", "x"}).mode, Mode::kTune);
  const std::vector<std::string> target = {"--target", "0.8,0.65,0.5,0.4"};
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), target.begin(), target.end());
    return more;
  };
  const std::vector<BadLine> cases = {
      {{"--param", "bot.scanRange=10..20"}, "tune needs --target"},
      {{"--target", "0.8,0.65,0.5", "--param", "bot.scanRange=10..20"}, "four win rates"},
      {{"--target", "0.8,0.65,0.5,0.4,0.3"}, "four win rates"},
      {{"--target", "0.8,0.65,0.5,1.5"}, "four win rates"},
      {{"--target", "0.8,,0.5,0.4"}, "four win rates"},
      {{"--target"}, "four win rates"},
      {with({}), "at least one --param"},
      {with({"--param", "bot.scanRange=20..10"}), "LOW below HIGH"},
      {with({"--param", "bot.scanRange=10..10"}), "LOW below HIGH"},
      {with({"--param", "bot.scanRange=10-20"}), "KEY=LOW..HIGH"},
      {with({"--param", "=10..20"}), "KEY=LOW..HIGH"},
      {with({"--param", "bot.scanRange=a..20"}), "KEY=LOW..HIGH"},
      {with({"--param", "bot.scanRange"}), "KEY=LOW..HIGH"},
      {with({"--param", "bot.scanRange=1..2", "--param", "bot.scanRange=1..3"}), "given twice"},
      {with({"--param", "bot.scanRange=10..20", "--candidates", "0"}), "--candidates needs"},
      {with({"--param", "bot.scanRange=10..20", "--matches-per-level", "x"}),
       "--matches-per-level needs"},
      {with({"--param", "bot.scanRange=10..20", "--matches", "9"}), "it takes no --matches"},
      {with({"--param", "bot.scanRange=10..20", "--replay", "r.bin"}), "it takes no --replay"},
      {with({"--param", "bot.scanRange=10..20", "--out"}), "--out needs a file name"},
      {with({"--param", "bot.scanRange=10..20", "--jobs", "0"}), "--jobs needs"},
      {with({"--param", "bot.scanRange=10..20", "--wobble"}), "unknown option \"--wobble\""},
  };
  for (const BadLine& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunTune(c.arguments, out, err), 2) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line: " << err.str();
    EXPECT_TRUE(out.str().empty());
  }
}

}  // namespace
}  // namespace gunrush::lab
