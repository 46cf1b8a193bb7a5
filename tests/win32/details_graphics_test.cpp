// [Graphics] and [Session] of the Win32 backend under Wine, against what
// Wine shows by other means: the display devices as EnumDisplayDevicesW
// lists them, GDI's measures of the screen, the adapters' registry keys and
// the Winlogon and CurrentVersion keys. What Wine invents (its adapter's
// name, its edition) is compared, not pinned.
#include <gtest/gtest.h>

#include "win32/win32_platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "win32/win32_text.h"
#include "wine_host.h"

namespace veyrant {
namespace {

using win32::Narrow;

// Raises the index until the call returns 0, which marks the end of the list. Devices that are not
// on the desktop are kept; callers sort them out with Attached.
std::vector<DISPLAY_DEVICEW> DisplayDevices() {
  std::vector<DISPLAY_DEVICEW> devices;
  for (DWORD i = 0;; ++i) {
    // A fresh, zeroed structure for each round, with cb set before the call, because
    // EnumDisplayDevicesW relies on it to know the structure's size.
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    if (EnumDisplayDevicesW(nullptr, i, &device, 0) == 0) break;
    // Mirroring drivers are pseudo devices without a screen of their own. They are skipped, not
    // taken as the end, so later devices are still reached.
    if ((device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) == 0) devices.push_back(device);
  }
  return devices;
}

bool Attached(const DISPLAY_DEVICEW& device) {
  return (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0;
}

// The adapter's key as a key of HKEY_LOCAL_MACHINE.
std::wstring MachineKey(const DISPLAY_DEVICEW& device) {
  const std::wstring key = device.DeviceKey;
  const std::wstring prefix = L"\\Registry\\Machine\\";
  // Registry names ignore case, hence the comparison without it. A key no longer than the prefix
  // names nothing below the machine's root and gives an empty text, as does one under another
  // root.
  if (key.size() <= prefix.size() || _wcsnicmp(key.c_str(), prefix.c_str(), prefix.size()) != 0)
    return {};
  // For example, \Registry\Machine\System\Video becomes System\Video, which can be opened below
  // HKEY_LOCAL_MACHINE.
  return key.substr(prefix.size());
}

// Checks both directions: each reported adapter must be a listed display device, and each device
// on the desktop must find its model among the adapters. The second pass goes by model because one
// adapter can appear as several devices, one for each head.
TEST(Win32Graphics, EachAdapterOnceAsTheDisplayDevicesNameIt) {
  Win32Platform os;
  const GraphicsFacts facts = os.ReadGraphics();
  const auto devices = DisplayDevices();
  ASSERT_FALSE(devices.empty()) << "Wine lists its adapter";
  ASSERT_FALSE(facts.adapters.empty());
  for (const GraphicsAdapterFacts& adapter : facts.adapters) {
    SCOPED_TRACE(adapter.id);
    const auto device = std::find_if(devices.begin(), devices.end(), [&](const auto& d) {
      return Narrow(d.DeviceName) == adapter.id;
    });
    // Must stop the test when nothing matched, since the iterator is dereferenced in the next
    // line.
    ASSERT_NE(device, devices.end()) << "a display device's name";
    EXPECT_EQ(adapter.model, Narrow(device->DeviceString));
    EXPECT_FALSE(adapter.model.empty());
    // A vendor only where the device's id has a PCI vendor.
    if (std::wstring(device->DeviceID).find(L"VEN_") == std::wstring::npos) {
      // Only the absence is checked; where the id does hold a PCI vendor, the name reported for it
      // is left open.
      EXPECT_EQ(adapter.vendor, "") << Narrow(device->DeviceID);
    }
    // The memory only where the driver wrote it into the adapter's key.
    const auto names = wine::RegistryValueNames(HKEY_LOCAL_MACHINE, MachineKey(*device).c_str());
    // Drivers may write the size under either name, the second being the 64-bit form, so one of
    // them is enough. When one is there, the test does not compare the amount.
    const bool told = std::any_of(names.begin(), names.end(), [](const std::wstring& name) {
      return name == L"HardwareInformation.MemorySize" ||
             name == L"HardwareInformation.qwMemorySize";
    });
    if (!told) {
      EXPECT_FALSE(adapter.videoMemoryBytes) << "no size where none is told";
    }
  }
  // Every model of a head on the desktop is among them, each adapter once.
  for (const DISPLAY_DEVICEW& device : devices) {
    if (!Attached(device)) continue;
    EXPECT_TRUE(std::any_of(facts.adapters.begin(), facts.adapters.end(), [&](const auto& a) {
      return a.model == Narrow(device.DeviceString);
    })) << Narrow(device.DeviceName);
  }
  // Starting j at i + 1 compares each pair once and no adapter with itself.
  for (std::size_t i = 0; i < facts.adapters.size(); ++i)
    for (std::size_t j = i + 1; j < facts.adapters.size(); ++j)
      EXPECT_NE(facts.adapters[i].id, facts.adapters[j].id);
  EXPECT_EQ(facts.displayServer, "") << "no such question on Windows";
}

TEST(Win32Graphics, OutputsAsGdiMeasuresThem) {
  Win32Platform os;
  const GraphicsFacts facts = os.ReadGraphics();
  const auto devices = DisplayDevices();
  const auto attached = std::count_if(devices.begin(), devices.end(), Attached);
  // Together with the search by name below, the equal count rules out an output that belongs to no
  // attached device. The cast is there because count_if returns a signed number.
  ASSERT_EQ(facts.outputs.size(), static_cast<std::size_t>(attached));
  // A null window gives the device context of the whole screen. It is borrowed and goes back
  // through ReleaseDC, while the one from CreateDCW below is owned and ends with DeleteDC.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  for (const DISPLAY_DEVICEW& device : devices) {
    if (!Attached(device)) continue;
    SCOPED_TRACE(Narrow(device.DeviceName));
    // Looked up by name, so the test does not depend on the order of the outputs.
    const auto output =
        std::find_if(facts.outputs.begin(), facts.outputs.end(),
                     [&](const auto& o) { return o.name == Narrow(device.DeviceName); });
    ASSERT_NE(output, facts.outputs.end());
    // A context for this one device, so that a second monitor is measured by its own size and rate
    // and not by the primary's.
    HDC dc = CreateDCW(L"DISPLAY", device.DeviceName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    const int refresh = GetDeviceCaps(dc, VREFRESH);
    DeleteDC(dc);
    EXPECT_EQ(output->width, static_cast<uint32_t>(width));
    EXPECT_EQ(output->height, static_cast<uint32_t>(height));
    // GetSystemMetrics describes the primary monitor only, so this second measure is compared for
    // that device alone.
    if ((device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0) {
      EXPECT_EQ(output->width, static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
      EXPECT_EQ(output->height, static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
    }
    // 0 and 1 are the hardware's default, which names no rate.
    if (refresh > 1) {
      ASSERT_TRUE(output->refreshHertz);
      EXPECT_EQ(*output->refreshHertz, refresh);
    } else {
      EXPECT_FALSE(output->refreshHertz) << refresh;
    }
    // One monitor: its DPI is the system's.
    if (attached == 1) {
      // 96 DPI is 100 %, so 120 gives 125 and 144 gives 150; 100 DPI, or 104.17, rounds to 104.
      // With several monitors the scale is not checked, as each may have its own.
      EXPECT_EQ(output->scalePercent, static_cast<uint32_t>(std::lround(dpi * 100.0 / 96.0)));
    }
  }
}

// Relative to a root key: it is read below HKEY_LOCAL_MACHINE, and its Winlogon subkey below
// HKEY_CURRENT_USER as well.
const wchar_t* const kCurrentVersion = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

TEST(Win32Session, EditionAndShellFromTheRegistry) {
  Win32Platform os;
  const SessionFacts facts = os.ReadSession();
  // The user's own Shell value goes before the machine's, and an empty text stands for neither.
  // Arguments of value_or are evaluated first, so both keys are read in either case.
  const auto shell =
      wine::RegistryText(HKEY_CURRENT_USER, (std::wstring(kCurrentVersion) + L"\\Winlogon").c_str(),
                         L"Shell")
          .value_or(wine::RegistryText(HKEY_LOCAL_MACHINE,
                                       (std::wstring(kCurrentVersion) + L"\\Winlogon").c_str(),
                                       L"Shell")
                        .value_or(L""));
  EXPECT_EQ(facts.shell, Narrow(shell));
  EXPECT_EQ(facts.shell, "explorer.exe") << "Wine's desktop";
  // The name Windows gives itself, and the edition where it names none.
  const auto product = wine::RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"ProductName");
  ASSERT_TRUE(product);
  // Compares the beginning only, since the edition may follow the product name.
  EXPECT_TRUE(facts.edition.starts_with(Narrow(*product))) << facts.edition;
  // Only without an EditionID in the registry does the test turn to GetProductInfo for the
  // edition.
  if (!wine::RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"EditionID")) {
    using ProductInfo = BOOL WINAPI(DWORD, DWORD, DWORD, DWORD, DWORD*);
    // Looked up at run time because a kernel32.dll older than Vista's does not export it; a direct
    // import would keep the test program from starting there.
    auto* productInfo = std::bit_cast<ProductInfo*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProductInfo"));
    DWORD type = 0;
    // The order matters: the pointer is tested before the call, and type is read only after the
    // call has succeeded. The arguments ask about version 6.1.
    if (productInfo != nullptr && productInfo(6, 1, 0, 0, &type) != 0 &&
        type == PRODUCT_ULTIMATE_N) {
      EXPECT_TRUE(facts.edition.ends_with(" Ultimate N")) << facts.edition;
    }
  }
  // The other systems' words.
  EXPECT_EQ(facts.desktop, "");
  EXPECT_EQ(facts.windowManager, "");
  EXPECT_EQ(facts.sessionType, "");
}

TEST(Win32Details, TheSectionsOfTheProgram) {
  const wine::Run run = wine::RunProgram(L"\"" + wine::VeyrantExe() +
                                         L"\" --report --details --section graphics,session");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const auto devices = DisplayDevices();
  // The expected names come from the primary device, whose size is also what GetSystemMetrics
  // gives for the resolution line below.
  const auto primary = std::find_if(devices.begin(), devices.end(), [](const auto& d) {
    return (d.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
  });
  ASSERT_NE(primary, devices.end());
  const std::string name = Narrow(primary->DeviceName);
  const auto adapter = run.out.find("\r\n[Graphics]\r\nAdapter " + name + ":\r\n");
  ASSERT_NE(adapter, std::string::npos) << run.out;
  // The search starts at the adapter's heading, so a Model line in front of it cannot satisfy the
  // check.
  EXPECT_NE(run.out.find("\tModel = " + Narrow(primary->DeviceString) + "\r\n", adapter),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\r\nOutput " + name +
                         ":\r\n\tResolution = " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) +
                         " x " + std::to_string(GetSystemMetrics(SM_CYSCREEN)) + "\r\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Display Server"), std::string::npos) << "no such line on Windows";
  EXPECT_NE(run.out.find("\r\nShell = explorer.exe\r\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace veyrant
