// The Linux backend: answers the seam from the running machine, one topic
// of platform/operations.inc in each file of its name (general.cpp,
// system.cpp, ..., files.cpp, text.cpp).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "linux/readers.h"
#include "linux/run_sources.h"
#include "platform/fixed_buffer.h"
#include "platform/platform.h"

namespace veyrant {

class LinuxPlatform final : public Platform {
public:
  LinuxPlatform();
  // Its topics' objects refer to it.
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  void ReportRunStarts() override;
  void ReportRunEnds() override;

  // The run's sources, or for an operation called outside a run a set of
  // its own that starts each source when asked.
  std::shared_ptr<lx::ReportSources> Sources();

private:
  std::shared_ptr<lx::ReportSources> run_;
};

namespace lx {

// The object of each topic, made in the file of its name; null for a topic
// the backend does not offer.
#define VEYRANT_TOPIC(T) std::unique_ptr<T##Topic> Make##T(LinuxPlatform& os);
#include "platform/operations.inc"

// What this backend's class of a topic works with: the platform, for the
// run's sources and for the text conversion.
template <typename Topic>
class Answers : public Topic {
public:
  explicit Answers(LinuxPlatform& os) : os_(os) {}

protected:
  std::shared_ptr<ReportSources> Sources() { return os_.Sources(); }
  std::string FromAnsi(std::string_view bytes) { return os_.FromAnsi(bytes); }
  std::string ToAnsi(std::string_view text) { return os_.ToAnsi(text); }

private:
  LinuxPlatform& os_;
};

}  // namespace lx

}  // namespace veyrant
