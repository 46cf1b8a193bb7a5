// The Win32 backend: every operation is the Windows call it is named after,
// asked in its wide form. One topic of platform/operations.inc in each file
// of its name (general.cpp, system.cpp, ..., files.cpp, text.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace veyrant {

class Win32Platform final : public Platform {
public:
  Win32Platform();
  // Its topics' objects refer to it.
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  // environment.cpp
  void ReportRunStarts() override;
  void ReportRunEnds() override;
  // The environment strings of the run, taken when it starts; none outside
  // a run.
  const std::vector<std::string>* RunEnvironment() const;

private:
  // The environment strings of the run, taken when it starts.
  std::optional<std::vector<std::string>> environment_;
};

namespace win32 {

// The object of each topic, made in the file of its name; null for a topic
// the backend does not offer.
#define VEYRANT_TOPIC(T) std::unique_ptr<T##Topic> Make##T(Win32Platform& os);
#include "platform/operations.inc"

}  // namespace win32

}  // namespace veyrant
