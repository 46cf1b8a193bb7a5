// The queues of the CUPS server the user's configuration names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veyrant::posix {

struct CupsQueue {
  std::string name;
  std::string makeAndModel;
  std::string deviceUri;  // empty for a class, which has no device of its own
};

// Loading libcups takes milliseconds. Without a configured server, the
// local socket or the local port, it would find no server either.
bool CupsServerConceivable();
// The queues of the CUPS server the user's configuration names, in CUPS's
// order. Nothing when a server the user named (CUPS_SERVER, ServerName in a
// client.conf) cannot be reached: the printers could not be read. Empty when
// no server is named and the default one cannot be reached.
std::optional<std::vector<CupsQueue>> CupsQueues();

}  // namespace veyrant::posix
