// veyrant: the report on the command line (the window comes with its front end).
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  const veyrant::CommandLine command = veyrant::ParseCommandLine(args);
  auto os = veyrant::MakeHostPlatform();
  return veyrant::RunHeadless(command, *os, std::cout, std::cerr);
}
