// veyrant.exe itself under Wine: its output, its files, its resources and
// what it asks of Windows at start.
#include <gtest/gtest.h>

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "platform/win32/win32_text.h"
#include "wine_host.h"

namespace veyrant {
namespace {

using win32::Narrow;

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

wine::Run Veyrant(const std::wstring& arguments) {
  return wine::RunProgram(Quoted(wine::VeyrantExe()) + L" " + arguments);
}

std::string LineStartingWith(const std::string& report, const std::string& label) {
  const auto at = report.find("\r\n" + label);
  if (at == std::string::npos) return "(no " + label + "line)";
  return report.substr(at + 2, report.find("\r\n", at + 2) - at - 2);
}

TEST(VeyrantExe, ReportOnStandardOutputStartsWithGeneral) {
  const wine::Run run = Veyrant(L"--report");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const std::string& report = run.out;
  EXPECT_TRUE(report.starts_with("[General]\r\nApplication = Veyrant, Version 1.3.12\r\nDate = "));
  EXPECT_EQ(LineStartingWith(report, "Computer Name = "),
            "Computer Name = " + wine::Environment(L"COMPUTERNAME"));
  EXPECT_EQ(LineStartingWith(report, "User Name = "),
            "User Name = " + wine::Environment(L"USERNAME"));
  EXPECT_TRUE(report.ends_with("\r\n\r\n\r\n")) << "the report's empty line, then Save's CR LF";
  EXPECT_EQ(report.find("\r\r\n"), std::string::npos) << "no text-mode line ends on the way";
}

TEST(VeyrantExe, ReportFileHoldsWhatStandardOutputShows) {
  wine::ScratchFolder folder;
  const std::wstring file = folder / L"r.txt";
  const wine::Run toFile = Veyrant(L"--report " + Quoted(file));
  ASSERT_EQ(toFile.exitCode, 0u) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  const std::string bytes = wine::FileBytes(file);
  const std::string shown = Veyrant(L"--report").out;
  // Two runs differ only in their clock lines.
  auto withoutClock = [](std::string report) {
    for (const char* label : {"\r\nDate = ", "\r\nTime = "}) {
      const auto at = report.find(label);
      if (at != std::string::npos) report.erase(at, report.find("\r\n", at + 2) - at);
    }
    return report;
  };
  EXPECT_EQ(withoutClock(bytes), withoutClock(shown));
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"r.txt"});
}

TEST(VeyrantExe, UnwritableFileFailsWithOneLineNamingIt) {
  wine::ScratchFolder folder;
  const std::wstring file = folder / L"kept.txt";
  {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, "old", 3, &written, nullptr);
    CloseHandle(h);
  }
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  const wine::Run run = Veyrant(L"--report " + Quoted(file));
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.err.find(Narrow(file)), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(wine::FileBytes(file), "old");
}

TEST(VeyrantExe, VersionAndUsage) {
  EXPECT_EQ(Veyrant(L"--version").out, "Veyrant 1.3.12\n");
  const wine::Run bad = Veyrant(L"--bogus");
  EXPECT_EQ(bad.exitCode, 2u);
  EXPECT_NE(bad.err.find("--bogus"), std::string::npos);
}

TEST(VeyrantExe, VersionResourceIconAndManifest) {
  const std::wstring exe = wine::VeyrantExe();
  DWORD ignored = 0;
  std::vector<BYTE> info(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_NE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()), 0);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_NE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size), 0);
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(3, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 12));
  wchar_t* text = nullptr;
  ASSERT_NE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                           reinterpret_cast<void**>(&text), &size),
            0);
  EXPECT_EQ(std::wstring(text), L"1.3.12");

  HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr);
  const std::string xml(static_cast<const char*>(LockResource(LoadResource(image, manifest))),
                        SizeofResource(image, manifest));
  for (const char* part :
       {"Microsoft.Windows.Common-Controls", "dpiAware", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}"})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  HICON icon = static_cast<HICON>(LoadImageW(image, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO parts{};
  ASSERT_NE(GetIconInfo(icon, &parts), 0);
  BITMAP colour{};
  GetObjectW(parts.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  EXPECT_EQ(colour.bmHeight, 32);
  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  DestroyIcon(icon);
  FreeLibrary(image);
}

// What the loader resolves before the first line runs: none of it may be
// newer than Windows XP, or the program would not start there.
TEST(VeyrantExe, StartsOnWindowsXp) {
  HMODULE image = LoadLibraryExW(wine::VeyrantExe().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(image, nullptr);
  const auto* base = reinterpret_cast<const BYTE*>(image);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  EXPECT_LE(
      nt->OptionalHeader.MajorSubsystemVersion * 100 + nt->OptionalHeader.MinorSubsystemVersion,
      501);
  EXPECT_LE(nt->OptionalHeader.MajorOperatingSystemVersion * 100 +
                nt->OptionalHeader.MinorOperatingSystemVersion,
            501);

  std::set<std::string> imported;
  const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* module =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       module->Name != 0; ++module) {
    const auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA32*>(
        base + (module->OriginalFirstThunk != 0 ? module->OriginalFirstThunk : module->FirstThunk));
    for (; thunk->u1.AddressOfData != 0; ++thunk) {
      if ((thunk->u1.Ordinal & IMAGE_ORDINAL_FLAG32) != 0) continue;
      imported.insert(
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name);
    }
  }
  FreeLibrary(image);
  ASSERT_TRUE(imported.contains("GetVersionExA")) << "the import table was read";
  // Calls of Vista and later that a C++ runtime or a careless line pulls in.
  for (const char* newer :
       {"GetTickCount64", "EnumDisplayDevicesA", "GlobalMemoryStatusEx",
        "InitializeConditionVariable", "SleepConditionVariableCS", "InitOnceExecuteOnce",
        "AcquireSRWLockExclusive", "FlsAlloc", "InitializeCriticalSectionEx", "CreateEventExW",
        "GetSystemTimePreciseAsFileTime", "GetErrorMode", "CompareStringEx", "LCMapStringEx",
        "GetLocaleInfoEx", "GetFinalPathNameByHandleW", "CreateSymbolicLinkW",
        "SetProcessDPIAware"})
    EXPECT_FALSE(imported.contains(newer)) << newer;
}

}  // namespace
}  // namespace veyrant
