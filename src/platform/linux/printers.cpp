// [Printers]: the CUPS queues, named, with their make and model.
#include "platform/linux/linux_platform.h"
#include "platform/linux/readers.h"

namespace veyrant {

namespace {

class CupsPrinter final : public Printer {
public:
  explicit CupsPrinter(lx::CupsQueue queue) : queue_(std::move(queue)) {}
  std::string DeviceName() override { return queue_.name; }
  std::string DriverName() override { return queue_.makeAndModel; }

private:
  lx::CupsQueue queue_;
};

}  // namespace

std::vector<std::unique_ptr<Printer>> LinuxPlatform::Printers() {
  std::vector<std::unique_ptr<Printer>> printers;
  for (lx::CupsQueue& queue : lx::CupsQueues())
    printers.push_back(std::make_unique<CupsPrinter>(std::move(queue)));
  return printers;
}

}  // namespace veyrant
