// The queues of the CUPS server the user's configuration names.
#pragma once

#include <string>
#include <vector>

namespace veyrant::posix {

struct CupsQueue {
  std::string name;
  std::string makeAndModel;
  std::string deviceUri;
};

// Loading libcups takes milliseconds. Without a configured server, the
// local socket or the local port, it would find no server either.
bool CupsServerConceivable();
// The queues of the CUPS server the user's configuration names, in CUPS's
// order; empty when no server answers within a short time.
std::vector<CupsQueue> CupsQueues();

}  // namespace veyrant::posix
