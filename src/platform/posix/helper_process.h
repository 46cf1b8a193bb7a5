// A probe that may never come back from the kernel (a network file system's
// statfs, a CUPS server that accepts and stays silent, a display that does
// not answer) runs in a forked helper. The caller reads its answer up to a
// deadline and then gives up on it; the helper holds neither standard output
// nor any other descriptor of ours, so the program ends on time even while
// the helper still sits in the kernel. A helper ends with the thread that
// made it, and the program reaps every helper before it ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace veyrant::posix {

class HelperProcess {
public:
  using Clock = std::chrono::steady_clock;
  // What the child does once it has answered: end, or stay until this
  // object ends it (or the parent ends), for what the child holds open.
  enum class Afterwards { kExits, kWaitsToBeEnded };
  // `probe` runs in the child and writes its answer to the descriptor it is
  // given; the child ends when it returns (a probe that throws gives no
  // answer). `deadline` bounds the whole answer, from now.
  HelperProcess(const std::function<void(int fd)>& probe, Clock::duration deadline,
                Afterwards afterwards = Afterwards::kExits);
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  ~HelperProcess();

  // The whole answer, or nothing when the helper could not start, died, or
  // did not finish by the deadline.
  const std::optional<std::string>& Answer();
  // What arrived by the deadline, complete or not.
  const std::string& Received();

private:
  void Collect();

  pid_t pid_ = -1;
  int fd_ = -1;
  Clock::time_point deadline_;
  bool collected_ = false;
  std::string received_;
  std::optional<std::string> answer_;
};

// Waits for the helpers given up on to be gone (each at most until its
// deadline, or briefly past it): the program's end, so that none outlives it.
void WaitForStrays();

// Writes all of `bytes`; false when the reader has gone.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace veyrant::posix
