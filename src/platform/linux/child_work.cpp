// Work in a forked child, its texts sent back framed on a pipe.
#include <utility>

#include "linux/run_sources.h"
#include "platform/platform.h"
#include "posix/helper_process.h"
#include "posix/x11_display.h"

namespace veyrant {

namespace {

class ForkedWork : public ChildWork {
public:
  ForkedWork(const std::function<std::vector<std::string>()>& work,
             std::chrono::steady_clock::duration deadline)
      : helper_(std::make_unique<posix::HelperProcess>(
            [&work](int fd) {
              // A server that starts over when its last client goes would
              // otherwise do so as the report's display helper leaves, and
              // the toolkit's connection a moment later would wait some 50 ms
              // for it. The child holds a connection until it is taken.
              posix::HoldDisplayOpen();
              std::string wire;
              for (const std::string& text : work()) lx::PutField(wire, text);
              posix::WriteAll(fd, wire);
            },
            deadline, posix::HelperProcess::Afterwards::kWaitsToBeEnded)) {}

  std::optional<std::vector<std::string>> Take() override {
    if (!helper_) return std::nullopt;
    std::optional<std::vector<std::string>> texts;
    if (const auto& answer = helper_->Answer()) texts = Fields(*answer);
    helper_.reset();
    return texts;
  }

private:
  static std::optional<std::vector<std::string>> Fields(std::string_view wire) {
    std::vector<std::string> texts;
    while (!wire.empty()) {
      auto text = lx::TakeField(wire);
      if (!text) return std::nullopt;
      texts.push_back(std::move(*text));
    }
    return texts;
  }

  std::unique_ptr<posix::HelperProcess> helper_;
};

}  // namespace

std::unique_ptr<ChildWork> StartChildWork(const std::function<std::vector<std::string>()>& work,
                                          std::chrono::steady_clock::duration deadline) {
  return std::make_unique<ForkedWork>(work, deadline);
}

}  // namespace veyrant
