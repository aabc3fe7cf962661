/*
 * Reads the command line and hands control to the one part of the program that its mode names,
 * whose return value becomes the exit status. A command line that can't be read ends with status 2
 * before any mode runs. The helpers translate the parsed line into the options of a screenshot, a
 * windowed game or a headless run. Playing falls back to the headless menu demo when no window can
 * be had.
 */
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/chain_worker.h"
#include "app/check_content.h"
#include "app/command_line.h"
#include "app/game_app.h"
#include "app/game_sound.h"
#include "app/headless_runner.h"
#include "app/lab/compare_command.h"
#include "app/lab/tune_command.h"
#include "app/menu_demo.h"
#include "app/merge_command.h"
#include "app/run_tuning.h"
#include "app/screenshot.h"
#include "app/window_main.h"

namespace {

// Options are layered: the defaults, then the preset, then what the command line gave explicitly.
// The order matters, since assigning the preset replaces the whole struct and would wipe out
// anything set before it.
int TakeScreenshot(const gunrush::CommandLine& line) {
  gunrush::ScreenshotOptions options;
  // The result is dereferenced unchecked, so the preset's name must be a known one by the time it
  // gets here.
  if (!line.shotPreset.empty()) options = *gunrush::ScreenshotPreset(line.shotPreset);
  options.file = line.screenshotFile;
  // A preset keeps its own frame count unless one was given; without a preset the command line's
  // value is used, given or not.
  if (line.framesGiven || line.shotPreset.empty()) options.frames = line.screenshotFrames;
  if (line.levelGiven) options.level = line.runner.level;
  if (line.seedGiven) options.seed = line.runner.seed;
  if (line.timeLimitGiven) options.timeLimitSeconds = line.runner.timeLimitSeconds;
  // Any input other than idle becomes the autopilot here.
  if (line.inputGiven) {
    options.input = line.runner.input == gunrush::RunnerOptions::Input::kIdle
                        ? gunrush::ScreenshotOptions::Input::kIdle
                        : gunrush::ScreenshotOptions::Input::kAutopilot;
  }
  options.contentRoot = line.runner.contentRoot;
  // A positive width stands for a given window size, and the height is then taken with it.
  if (line.windowWidth > 0) {
    options.width = line.windowWidth;
    options.height = line.windowHeight;
  }
  return gunrush::RunScreenshot(options);
}

// The level and seed reach the window only when given, so the defaults of WindowOptions hold
// otherwise. The menu demo gets the runner options as they are.
int Play(const gunrush::CommandLine& line) {
  gunrush::WindowOptions window;
  window.contentRoot = line.runner.contentRoot;
  if (line.levelGiven) window.level = line.runner.level;
  if (line.seedGiven) window.seed = line.runner.seed;
  if (line.windowWidth > 0) {
    window.width = line.windowWidth;
    window.height = line.windowHeight;
  }
  window.showFps = line.showFps;
  const int status = gunrush::RunWindowed(window);
  // kNoWindowStatus is the one status that leads on to the demo; any other, failures included, is
  // the final result.
  if (status != gunrush::kNoWindowStatus) return status;
  return gunrush::RunMenuDemo(line.runner, std::cout, std::cerr);
}

// Takes its own copy of the options, so that the build switch below can change one without
// touching the parsed line.
int RunHeadless(gunrush::RunnerOptions options) {
#ifdef GUNRUSH_LEAVE_GAME_TO_EXIT
  // The process ends with the run, and its memory goes back to the system with it.
  options.tearDownLastGame = false;
#endif
  return gunrush::RunHeadless(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const gunrush::CommandLine line = gunrush::ParseCommandLine(arguments);
  if (line.error) {
    std::cerr << "gunrush: " << *line.error << "\n";
    return 2;
  }
  switch (line.mode) {
    case gunrush::Mode::kHelp:
      std::cout << gunrush::UsageText();
      return 0;
    case gunrush::Mode::kHeadless:
      return RunHeadless(line.runner);
    case gunrush::Mode::kCheckContent:
      return gunrush::CheckContent(line.runner.contentRoot.empty()
                                       ? gunrush::GameApp::DefaultContentRoot()
                                       : line.runner.contentRoot,
                                   std::cout);
    case gunrush::Mode::kScreenshot:
      return TakeScreenshot(line);
    case gunrush::Mode::kCompare:
      // The subcommand's own name is dropped: "tune --target ..." reaches its command starting at
      // "--target". The same goes for merge and tune below.
      return gunrush::lab::RunCompare({arguments.begin() + 1, arguments.end()}, std::cout,
                                      std::cerr);
    case gunrush::Mode::kMerge:
      return gunrush::RunMerge({arguments.begin() + 1, arguments.end()}, std::cout, std::cerr);
    case gunrush::Mode::kTune:
      return gunrush::lab::RunTune({arguments.begin() + 1, arguments.end()}, std::cout, std::cerr);
    case gunrush::Mode::kWorker:
      return gunrush::RunChainWorker(std::cin, std::cout, std::cerr);
    case gunrush::Mode::kSound:
      return gunrush::RunSoundTool(line.runner.contentRoot.empty()
                                       ? gunrush::GameApp::DefaultContentRoot()
                                       : line.runner.contentRoot,
                                   line.sound, line.soundOut, std::cout, std::cerr);
    case gunrush::Mode::kListKeys:
      return gunrush::ListTuningKeys(line.runner.contentRoot, std::cout, std::cerr);
    case gunrush::Mode::kPlay:
      // Tuning changes are refused here rather than ignored, so nobody plays a windowed game
      // believing that they apply.
      if (!line.runner.tuning.empty()) {
        std::cerr << "gunrush: --set and --override change the numbers of a headless run "
                     "(--headless) only\n";
        return 2;
      }
      return Play(line);
  }
  return 0;
}
