#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/check_content.h"
#include "app/command_line.h"
#include "app/game_app.h"
#include "app/headless_runner.h"
#include "app/menu_demo.h"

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
      return gunrush::RunHeadless(line.runner, std::cout, std::cerr);
    case gunrush::Mode::kCheckContent:
      return gunrush::CheckContent(line.runner.contentRoot.empty()
                                       ? gunrush::GameApp::DefaultContentRoot()
                                       : line.runner.contentRoot,
                                   std::cout);
    case gunrush::Mode::kScreenshot:
      std::cerr << "gunrush: screenshots need the renderer, which is not built\n";
      return 2;
    case gunrush::Mode::kPlay:
      return gunrush::RunMenuDemo(line.runner, std::cout, std::cerr);
  }
  return 0;
}
