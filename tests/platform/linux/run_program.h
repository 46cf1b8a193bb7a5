// Runs a program with a deadline and collects what it prints.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace veyrant::testing {

struct Outcome {
  bool finished = false;  // false: killed at the deadline
  int status = -1;        // the exit status, or 128 and the signal
  std::string out;
  std::string err;
};

// `prepare` runs in the child before the program starts (a namespace, a
// mount); when it throws, the child ends with status 127 and the reason on
// its standard error.
Outcome RunProgram(const std::vector<std::string>& argv, const std::function<void()>& prepare = {},
                   std::chrono::seconds deadline = std::chrono::seconds(20));

// A copy of the program that any user may run, made once per test process:
// the build folder may lie under a home other users cannot enter (a clone in
// /root).
const std::string& ProgramAnyUserMayRun();

// Throws std::system_error naming `what` when a system call returned -1.
void Check(int result, const char* what);

}  // namespace veyrant::testing
