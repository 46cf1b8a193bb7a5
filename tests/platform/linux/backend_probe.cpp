// Calls every operation of the Linux backend once, as the collectors do, and
// prints what each answers and how long it took: for looking at a machine
// and for timing the backend (hyperfine veyrant_backend_probe).
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "linux/linux_platform.h"
#include "platform/win32_values.h"

namespace {

using veyrant::LinuxPlatform;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

template <typename F>
void Timed(const char* what, bool quiet, F&& body) {
  const auto start = std::chrono::steady_clock::now();
  const std::string text = body();
  if (!quiet) std::printf("%-22s %7.3f ms  %s\n", what, Since(start), text.c_str());
}

std::string Text(const std::vector<char>& buffer) { return std::string(buffer.data()); }

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const bool quiet = argc > 1 && std::strcmp(argv[1], "--quiet") == 0;
  const auto start = std::chrono::steady_clock::now();
  LinuxPlatform os;
  Timed("GetVersionExA", quiet, [&] {
    veyrant::OsVersionInfo v;
    os.GetVersionExA(v);
    return v.systemName + " | " + std::to_string(v.dwMajorVersion) + "." +
           std::to_string(v.dwMinorVersion) + "." + std::to_string(v.dwBuildNumber) + " | " +
           v.szCSDVersion.data();
  });
  Timed("kSmCleanBoot", quiet, [&] { return std::to_string(os.GetSystemMetrics(67)); });
  Timed("GetTickCount64", quiet, [&] { return std::to_string(os.GetTickCount64()); });
  Timed("Directories", quiet, [&] {
    std::vector<char> b(255, ' ');
    std::string s;
    os.GetWindowsDirectoryA(b);
    s += Text(b) + " | ";
    os.GetSystemDirectoryA(b);
    s += Text(b) + " | ";
    os.GetTempPathA(b);
    return s + Text(b);
  });
  Timed("Special folders", quiet, [&] {
    std::string s;
    for (int id : {38, 43, 20, 40, 11, 2, 7, 16, 5, 21, 8, 9, 26, 6}) {
      veyrant::ItemIdList list;
      if (os.SHGetSpecialFolderLocation(id, list) != 0) {
        s += "- ";
        continue;
      }
      std::vector<char> b(260, ' ');
      os.SHGetPathFromIDListA(list, b);
      s += Text(b) + " ";
    }
    return s;
  });
  Timed("Locale", quiet, [&] {
    std::string s = std::to_string(os.GetSystemDefaultLangID());
    for (int item : {4098, 8, 4097, 4, 31, 4099, 15, 14, 20, 80, 81, 56, 68, 42, 49, 48}) {
      std::vector<char> b(256, '\0');
      const int32_t n = os.GetLocaleInfoA(1024, item, b);
      s += " [" + std::to_string(n) + " " + Text(b) + "]";
    }
    return s;
  });
  Timed("GetSystemInfo", quiet, [&] {
    veyrant::SystemInfo i;
    os.GetSystemInfo(i);
    return std::to_string(i.dwProcessorType) + " " + std::to_string(i.dwNumberOfProcessors);
  });
  Timed("GlobalMemoryStatusEx", quiet, [&] {
    veyrant::MemoryStatus m;
    os.GlobalMemoryStatusEx(m);
    return std::to_string(m.ullTotalPhys) + " " + std::to_string(m.ullAvailPhys) + " " +
           std::to_string(m.ullTotalVirtual) + " " + std::to_string(m.ullAvailVirtual) + " " +
           std::to_string(m.ullTotalPageFile) + " " + std::to_string(m.ullAvailPageFile);
  });
  Timed("Drives", quiet, [&] {
    std::string s;
    for (const auto& d : os.Drives()) {
      s += "\n    " + d->DriveLetter() + " type " + std::to_string(d->DriveType());
      if (!d->IsReady()) {
        s += " not ready";
        continue;
      }
      s += " " + d->FileSystem() + " serial " + std::to_string(d->SerialNumber()) + " total " +
           std::to_string(d->TotalSize()) + " free " + std::to_string(d->FreeSpace()) + " volume " +
           d->VolumeIdentity();
    }
    return s;
  });
  Timed("Screen", quiet, [&] {
    veyrant::DisplayDevice dd;
    dd.cb = 424;
    const int32_t named = os.EnumDisplayDevicesA(nullptr, 0, dd, 0);
    const std::string adapter = dd.DeviceString.data();
    veyrant::DevMode dm;
    dm.dmSize = 124;
    os.EnumDisplaySettingsA(nullptr, 0xFFFFFFFF, dm);
    return std::to_string(named) + " " + adapter + " " + std::to_string(dm.dmPelsWidth) + "x" +
           std::to_string(dm.dmPelsHeight) + "x" + std::to_string(dm.dmBitsPerPel);
  });
  Timed("Sound", quiet, [&] {
    return std::to_string(os.waveOutGetNumDevs()) + " " + std::to_string(os.waveInGetNumDevs());
  });
  Timed("Ports", quiet, [&] {
    uint32_t needed = 0;
    uint32_t count = 0;
    os.EnumPortsA("", 2, nullptr, 0, needed, count);
    std::byte* buffer = os.HeapAlloc(needed);
    std::string s;
    if (os.EnumPortsA("", 2, buffer, needed, needed, count) != 0) {
      const auto* ports = reinterpret_cast<const veyrant::PortInfo2*>(buffer);
      for (uint32_t i = 0; i < count; ++i)
        s += "\n    " + std::string(ports[i].pPortName) + "\t" + ports[i].pDescription + "\t" +
             std::to_string(ports[i].fPortType);
    }
    os.HeapFree(buffer);
    return s;
  });
  Timed("Network", quiet, [&] {
    std::string s = std::to_string(os.GetSystemMetrics(63));
    std::vector<char> b(257, '\0');
    os.gethostname(b);
    s += " " + Text(b);
    if (const veyrant::HostEnt* h = os.gethostbyname(b.data())) {
      for (int i = 0; i < h->h_length; ++i)
        s += (i ? "." : " ") + std::to_string(static_cast<unsigned char>(h->h_addr_list[0][i]));
    }
    std::vector<char> u(256, ' ');
    uint32_t length = 255;
    os.WNetGetUserA(nullptr, std::span<char>(u.data(), 255), length);
    u[255] = '\0';
    return s + " " + Text(u);
  });
  Timed("Printers", quiet, [&] {
    std::string s;
    for (const auto& p : os.Printers())
      s += "\n    " + p->DeviceName() + "  (" + p->DriverName() + ")";
    return s;
  });
  if (!quiet) std::printf("%-22s %7.3f ms\n", "all", Since(start));
  return 0;
}
