#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/headless_runner.h"

namespace gunrush {

enum class Mode {
  kPlay,
  kHeadless,
  kCheckContent,
  kScreenshot,
  kSound,
  kHelp,
  kCompare,
  kMerge,
  kTune,
  kWorker,
  kListKeys
};

struct CommandLine {
  Mode mode = Mode::kPlay;
  RunnerOptions runner;
  std::string screenshotFile;
  int screenshotFrames = 300;
  // --sound NAME (or "list") and --out FILE.wav
  std::string sound;
  std::string soundOut;
  // A named picture ("menu", "match", "win") whose settings the other flags may override.
  std::string shotPreset;
  // Which settings were given on the command line, so a preset keeps the rest.
  bool framesGiven = false;
  bool levelGiven = false;
  bool seedGiven = false;
  bool inputGiven = false;
  bool timeLimitGiven = false;
  // --window WxH: the window's (and a screenshot's) size; 0 when not given.
  int windowWidth = 0;
  int windowHeight = 0;
  bool showFps = false;
  // Set when the arguments could not be read; the message says which and why.
  std::optional<std::string> error;
};

// Reads the program's arguments (without the program name). A first argument "compare" selects
// the comparison, whose own arguments the balance lab reads; "merge" joins shards' summaries
// (MergeCommand reads its arguments); "tune" searches for the content numbers that meet a target
// (TuneCommand reads its arguments); "--run-worker" makes this process a worker of a run played
// by several (RunChainWorker).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

const char* UsageText();

}  // namespace gunrush
