// [Printers]: the spooler's local and connected printers.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

namespace {

// Holds both names as its own UTF-8 strings, so a printer stays usable after the spooler's buffer
// is gone.
class Win32Printer : public Printer {
public:
  Win32Printer(std::string device, std::string driver)
      : device_(std::move(device)), driver_(std::move(driver)) {}
  std::string DeviceName() override { return device_; }
  std::string DriverName() override { return driver_; }

private:
  std::string device_;
  std::string driver_;
};

class Win32Printers final : public PrintersTopic {
public:
  std::vector<std::unique_ptr<Printer>> Printers() override;
};

}  // namespace

std::unique_ptr<PrintersTopic> win32::MakePrinters(Win32Platform& /*os*/) {
  return std::make_unique<Win32Printers>();
}

std::vector<std::unique_ptr<Printer>> Win32Printers::Printers() {
  constexpr DWORD kWhich = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  std::vector<BYTE> buffer;
  DWORD needed = 0;
  DWORD returned = 0;
  // The list may grow between the two calls; then ask again.
  while (EnumPrintersW(kWhich, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()),
                       &needed, &returned) == 0) {
    const DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size())
      throw RuntimeError("EnumPrinters: " + win32::SystemMessage(error));
    buffer.resize(needed);
  }
  std::vector<std::unique_ptr<Printer>> printers;
  for (DWORD i = 0; i < returned; ++i) {
    PRINTER_INFO_2W info;
    std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
    auto text = [](const wchar_t* s) { return win32::Utf8Of(s); };
    printers.push_back(
        std::make_unique<Win32Printer>(text(info.pPrinterName), text(info.pDriverName)));
  }
  return printers;
}

}  // namespace veyrant
