// [Printers]: the CUPS queues, named, with their make and model.
#include "linux/linux_platform.h"
#include "linux/readers.h"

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

class LinuxPrinters final : public lx::Answers<PrintersTopic> {
public:
  using Answers::Answers;
  std::vector<std::unique_ptr<Printer>> Printers() override;
};

}  // namespace

std::unique_ptr<PrintersTopic> lx::MakePrinters(LinuxPlatform& os) {
  return std::make_unique<LinuxPrinters>(os);
}

std::vector<std::unique_ptr<Printer>> LinuxPrinters::Printers() {
  const auto sources = Sources();
  const auto& queues = sources->Queues();
  // A server that does not answer is no server without printers.
  if (!queues) throw RuntimeError("The CUPS server did not answer");
  std::vector<std::unique_ptr<Printer>> printers;
  for (const lx::CupsQueue& queue : *queues)
    printers.push_back(std::make_unique<CupsPrinter>(queue));
  return printers;
}

}  // namespace veyrant
