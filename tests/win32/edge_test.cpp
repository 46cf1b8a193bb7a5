// veyrant.exe where users outside plain English meet it, in the second
// prefix: a user named Иван, names in Cyrillic, CJK and accented Latin, once
// in a cp1252 and once in a cp1251 locale; folders past MAX_PATH, devices,
// outputs that take nothing, drive letters that share a volume or lost
// their folder.
#include <gtest/gtest.h>

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Needs <windows.h> before it.
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "win32/win32_text.h"
#include "win32_window/ids.h"
#include "window_driver.h"
#include "wine_host.h"

namespace veyrant {
namespace {

using win32::Narrow;
using win32::Widen;

const std::wstring kIvan = L"\u0418\u0432\u0430\u043D";
constexpr std::string_view kMark = "\xEF\xBB\xBF";

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

wine::Run Veyrant(const std::wstring& arguments) {
  return wine::RunProgram(Quoted(wine::VeyrantExe()) + L" " + arguments);
}

std::wstring FromCodePage(std::string_view bytes) { return Widen(win32::AnsiToUtf8(bytes)); }

// Whether the code page holds the text whole: it comes back unchanged, not
// bent to a cousin or "?".
bool FitsCodePage(const std::wstring& text) {
  const std::string ansi = win32::Utf8ToAnsi(Narrow(text));
  return FromCodePage(ansi) == text;
}

// A saved report's bytes as the user's editor reads them: UTF-8 behind its
// byte order mark, else the code page.
std::wstring TextOfFile(const std::string& bytes) {
  if (bytes.starts_with(kMark)) return Widen(std::string_view(bytes).substr(kMark.size()));
  return FromCodePage(bytes);
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find(L"\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::wstring::npos ? text.size() : end + 2;
  }
  return lines;
}

std::wstring LocaleItem(LCTYPE item) {
  wchar_t text[256] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, 256);
  return text;
}

std::wstring FolderPath(int csidl) {
  LPITEMIDLIST list = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, csidl, &list) != S_OK) return {};
  wchar_t path[MAX_PATH] = {};
  SHGetPathFromIDListW(list, path);
  CoTaskMemFree(list);
  return path;
}

TEST(EdgePrefix, HasTheCodePageAndTheUserTheTestsNeed) {
  const std::string codepage = wine::Environment(L"VEYRANT_TEST_CODEPAGE");
  EXPECT_EQ("cp" + std::to_string(GetACP()), codepage) << "LC_ALL and LOCPATH reached Wine";
  wchar_t user[256];
  DWORD size = 256;
  ASSERT_NE(GetUserNameW(user, &size), 0);
  EXPECT_EQ(std::wstring(user), kIvan);
  EXPECT_FALSE(FitsCodePage(L"\u5927\u962A")) << "CJK fits neither code page";
}

// Every text the report shows as the wide calls give it, in either code
// page; the file holds it whole (UTF-8 when the code page cannot).
TEST(EdgeReport, EveryTextIsWhole) {
  wine::ScratchFolder folder;
  const std::wstring file = folder / L"r.txt";
  // A temporary folder named in both scripts, so that neither code page
  // holds the report whole.
  const std::wstring tempFolder = folder / L"caf\u00E9 \u041F\u0440\u0438\u0432\u0435\u0442";
  ASSERT_NE(CreateDirectoryW(tempFolder.c_str(), nullptr), 0);
  wchar_t oldTemp[MAX_PATH] = {};
  wchar_t oldTmp[MAX_PATH] = {};
  GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
  GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
  SetEnvironmentVariableW(L"TEMP", tempFolder.c_str());
  SetEnvironmentVariableW(L"TMP", tempFolder.c_str());
  const wine::Run run = Veyrant(L"--report " + Quoted(file));
  SetEnvironmentVariableW(L"TEMP", oldTemp);
  SetEnvironmentVariableW(L"TMP", oldTmp);
  RemoveDirectoryW(tempFolder.c_str());
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const std::string bytes = wine::FileBytes(file);
  const std::wstring text = TextOfFile(bytes);
  const std::vector<std::wstring> lines = Lines(text);
  const std::wstring expected[] = {
      L"User Name = " + kIvan,
      L"TEMP Directory = " + tempFolder,
      L"User PROFILE Directory = " + FolderPath(CSIDL_PROFILE),
      L"User DOCUMENTS Directory = " + FolderPath(CSIDL_PERSONAL),
      L"User FAVORITES Directory = " + FolderPath(CSIDL_FAVORITES),
      L"USERNAME=" + kIvan,
      L"Country Native Name = " + LocaleItem(LOCALE_SNATIVECTRYNAME),
      L"Language Native Name = " + LocaleItem(LOCALE_SNATIVELANGNAME),
      L"Currency Specifier = " + LocaleItem(LOCALE_SCURRENCY),
      LocaleItem(LOCALE_SABBREVMONTHNAME1) + L"\t" + LocaleItem(LOCALE_SMONTHNAME1),
  };
  for (const std::wstring& line : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << Narrow(line);
  EXPECT_NE(FolderPath(CSIDL_PROFILE).find(kIvan), std::wstring::npos);
  EXPECT_FALSE(FitsCodePage(text));
  EXPECT_TRUE(bytes.starts_with(kMark)) << "UTF-8 behind its byte order mark";
}

// Temporary folders of 240 to 254 characters, most of them Cyrillic (twice
// the bytes in UTF-8): GetTempPath gives them with a closing backslash, and
// up to 254 characters and the NUL fit the 255 characters of the
// directory's buffer, as their bytes in either code page fitted the "A"
// call's 255. So no user has a shorter limit, nor a longer one: a path that
// does not fit shows the buffer as the call left it, 255 blanks.
TEST(EdgeReport, LongFoldersFitAsManyCharactersAsTheCodePageHadBytes) {
  wine::ScratchFolder folder;
  for (const std::size_t length : {240u, 253u, 254u}) {
    std::wstring temp = folder.Path();
    std::vector<std::wstring> made;
    while (temp.size() < length) {
      // At most 100 characters a folder: 200 bytes in the host's UTF-8.
      const std::size_t room = std::min<std::size_t>(100, length - temp.size() - 1);
      temp += L"\\" + std::wstring(std::max<std::size_t>(room, 1), L'\u0416');
      ASSERT_NE(CreateDirectoryW((L"\\\\?\\" + temp).c_str(), nullptr), 0) << temp.size();
      made.push_back(temp);
    }
    wchar_t oldTemp[MAX_PATH] = {};
    wchar_t oldTmp[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
    GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    SetEnvironmentVariableW(L"TEMP", temp.c_str());
    SetEnvironmentVariableW(L"TMP", temp.c_str());
    const wine::Run run = Veyrant(L"--report");
    SetEnvironmentVariableW(L"TEMP", oldTemp);
    SetEnvironmentVariableW(L"TMP", oldTmp);
    for (auto at = made.rbegin(); at != made.rend(); ++at)
      RemoveDirectoryW((L"\\\\?\\" + *at).c_str());
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    const std::vector<std::wstring> lines = Lines(TextOfFile(run.out));
    const std::wstring expected =
        L"TEMP Directory = " + (length < 254 ? temp : std::wstring(255, L' '));
    const auto shown = std::find_if(lines.begin(), lines.end(), [](const std::wstring& line) {
      return line.starts_with(L"TEMP Directory = ");
    });
    ASSERT_NE(shown, lines.end());
    EXPECT_EQ(*shown, expected) << length;
  }
}

// Folders past MAX_PATH take the report like any other, and give it back to
// --compare: no memory damage, no file left behind but the report. The lengths of the folders that
// once broke the heap, in a folder of the host reached through Z: (in the
// prefix's folder, which is this build's alone).
TEST(EdgeReport, FoldersOfAnyLength) {
  const std::wstring root =
      L"\\\\?\\" + wine::HostPath(wine::Environment(L"WINEPREFIX") + "/long-" +
                                  std::to_string(GetCurrentProcessId()));
  ASSERT_NE(CreateDirectoryW(root.c_str(), nullptr), 0);
  for (const std::size_t length : {240u, 431u, 1075u, 3491u}) {
    std::wstring folder = root;
    std::vector<std::wstring> made;
    while (folder.size() - 4 < length) {
      const std::size_t room = std::min<std::size_t>(151, length - (folder.size() - 4));
      folder += L"\\" + std::wstring(std::max<std::size_t>(room, 2) - 1, L'a');
      ASSERT_NE(CreateDirectoryW(folder.c_str(), nullptr), 0) << folder.size();
      made.push_back(folder);
    }
    const std::wstring file = folder + L"\\o.txt";
    const wine::Run run = Veyrant(L"--report " + Quoted(file.substr(4)));
    EXPECT_EQ(run.exitCode, 0u) << length << ": " << run.err;
    EXPECT_TRUE(TextOfFile(wine::FileBytes(file)).starts_with(L"[General]\r\n")) << length;
    // And read back from there, as Open reads.
    const wine::Run compare =
        Veyrant(L"--compare " + Quoted(file.substr(4)) + L" " + Quoted(file.substr(4)));
    EXPECT_EQ(compare.exitCode, 0u) << length << ": " << compare.err;
    EXPECT_EQ(compare.err, "") << length;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    std::vector<std::wstring> names;
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (found.cFileName[0] != L'.') names.emplace_back(found.cFileName);
      } while (FindNextFileW(search, &found) != 0);
      FindClose(search);
    }
    EXPECT_EQ(names, std::vector<std::wstring>{L"o.txt"}) << length << ": no temporary file";
    for (const std::wstring& name : names) DeleteFileW((folder + L"\\" + name).c_str());
    for (auto at = made.rbegin(); at != made.rend(); ++at) RemoveDirectoryW(at->c_str());
  }
  RemoveDirectoryW(root.c_str());
}

// A device name takes the report as it does "> NUL" from cmd.
TEST(EdgeReport, DeviceNamesTakeTheReport) {
  wine::ScratchFolder folder;
  for (const std::wstring& device : {std::wstring(L"NUL"), folder / L"NUL", std::wstring(L"nul")}) {
    const wine::Run run = Veyrant(L"--report " + Quoted(device));
    EXPECT_EQ(run.exitCode, 0u) << Narrow(device) << ": " << run.err;
    EXPECT_EQ(run.err, "") << Narrow(device);
  }
  EXPECT_TRUE(folder.Names().empty()) << "no file named NUL, no temporary file";
}

// Standard output that takes nothing: a full disk behind it, or a pipe
// nobody reads.
DWORD RunOnto(const std::wstring& arguments, HANDLE output, std::string& err) {
  wine::ScratchFolder scratch;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE errFile = CreateFileW((scratch / L"err.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                               &inherit, CREATE_ALWAYS, 0, nullptr);
  SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = errFile;
  PROCESS_INFORMATION process{};
  std::wstring line = Quoted(wine::VeyrantExe()) + L" " + arguments;
  DWORD code = 0xFFFF;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process) != 0) {
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(errFile);
  err = wine::FileBytes(scratch / L"err.txt");
  return code;
}

TEST(EdgeReport, OutputThatTakesNothingFailsWithAMessage) {
  wine::ScratchFolder folder;
  const std::string a =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nUser Name = dana\r\n\r\n\r\n";
  const std::string b =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nUser Name = morgan\r\n\r\n\r\n";
  for (const auto& [name, bytes] : {std::pair{L"a.txt", a}, std::pair{L"b.txt", b}}) {
    HANDLE f =
        CreateFileW((folder / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
  }
  struct Case {
    std::wstring arguments;
    DWORD exit;
    const char* why;
  };
  const Case cases[] = {
      {L"--help", 1, "help"},
      {L"--version", 1, "version"},
      {L"--report", 1, "the report"},
      {L"--compare " + Quoted(folder / L"a.txt") + L" " + Quoted(folder / L"b.txt"), 2,
       "the differences: not 1, which says they differ"},
  };
  for (const Case& c : cases) {
    std::string err;
    HANDLE full =
        CreateFileW(wine::HostPath("/dev/full").c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunOnto(c.arguments, full, err), c.exit) << c.why << " onto a full disk";
    EXPECT_EQ(err, "veyrant: cannot write to standard output\n") << c.why;
    CloseHandle(full);

    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_NE(CreatePipe(&read, &write, nullptr, 0), 0);
    CloseHandle(read);  // nobody reads
    EXPECT_EQ(RunOnto(c.arguments, write, err), c.exit) << c.why << " onto a closed pipe";
    EXPECT_EQ(err, "veyrant: cannot write to standard output\n") << c.why;
    CloseHandle(write);
  }
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::string UserReport(const std::string& user, const std::string& more = {}) {
  return "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nUser Name = " + user + "\r\n\r\n" +
         more;
}

// What --compare, --summary and their errors print: redirected, as Save
// writes text (the code page where it holds the text, else UTF-8 behind a
// byte order mark); in a console, every name as it is; JSON in UTF-8.
TEST(EdgeCli, NamesOutsideTheCodePage) {
  wine::ScratchFolder folder;
  const std::wstring helene = folder / L"helene.txt";
  const std::wstring ivan = folder / L"ivan.txt";
  WriteBytes(helene, std::string(kMark) + UserReport("Helene"));
  WriteBytes(ivan, std::string(kMark) + UserReport(Narrow(kIvan)));
  const std::wstring missing = folder / (kIvan + L".txt");
  const auto asSaved = [](const std::string& text) {
    return FitsCodePage(Widen(text)) ? win32::Utf8ToAnsi(text) : std::string(kMark) + text;
  };

  const std::wstring compare = L"--compare " + Quoted(helene) + L" " + Quoted(ivan);
  const std::string difference = "[General] User Name: Helene -> " + Narrow(kIvan) + "\r\n";
  const wine::Run redirected = Veyrant(compare);
  EXPECT_EQ(redirected.exitCode, 1u) << redirected.err;
  EXPECT_EQ(redirected.out, asSaved(difference));
  const wine::Run notThere = Veyrant(L"--compare " + Quoted(helene) + L" " + Quoted(missing));
  EXPECT_EQ(notThere.exitCode, 2u);
  EXPECT_TRUE(
      notThere.err.starts_with(asSaved("veyrant: Cannot open \"" + Narrow(missing) + "\": ")))
      << notThere.err;
  const wine::Run json = Veyrant(L"--summary --json " + Quoted(helene) + L" " + Quoted(ivan));
  EXPECT_NE(json.out.find("{\"value\": \"" + Narrow(kIvan) + "\", \"count\": 1"), std::string::npos)
      << json.out;

  const std::wstring exe = Quoted(wine::VeyrantExe()) + L" ";
  const struct {
    std::wstring args;
    std::string shown;
  } consoleCases[] = {
      {compare, "[General] User Name: Helene -> " + Narrow(kIvan) + "\n"},
      {L"--summary --json " + Quoted(helene) + L" " + Quoted(ivan),
       "{\"value\": \"" + Narrow(kIvan) + "\", \"count\": 1"},
      {L"--compare " + Quoted(helene) + L" " + Quoted(missing),
       "veyrant: Cannot open \"" + Narrow(missing) + "\": "},
  };
  for (const auto& c : consoleCases) {
    const wine::ConsoleRun console = wine::RunInConsole(exe + c.args);
    EXPECT_NE(console.screen.find(c.shown), std::string::npos) << Narrow(c.args) << "\n"
                                                               << console.screen;
  }
}

// A report that a Russian Windows saved in code page 1251 reads as Russian
// in either code page, and the output says where it was read in its own.
TEST(EdgeCli, AReportInTheCodePageOfItsLanguage) {
  wine::ScratchFolder folder;
  const std::wstring russian = folder / L"ru.txt";
  const std::wstring here = folder / L"here.txt";
  const std::string windows =
      "[System]\r\nOperating System = Microsoft Windows XP (Whistler) \r\n\r\n"
      "[Region Locale]\r\nLanguage ID = 1049\r\n\r\n";
  WriteBytes(russian, UserReport("\xC8\xE2\xE0\xED", windows));
  WriteBytes(here, std::string(kMark) + UserReport("Helene", windows));
  const wine::Run run = Veyrant(L"--compare --json " + Quoted(russian) + L" " + Quoted(here));
  EXPECT_EQ(run.exitCode, 1u) << run.err;
  EXPECT_NE(run.out.find("\"old\": \"" + Narrow(kIvan) + "\", \"new\": \"Helene\""),
            std::string::npos)
      << run.out;
  const bool ownCodePage = GetACP() == 1251;
  EXPECT_EQ(run.out.find("\"decoded\": [{\"file\": ") != std::string::npos, !ownCodePage)
      << run.out;
}

// The megabytes of a size line ("\tTotal Space =  258 020 Mb").
double MegabytesOf(const std::wstring& line) {
  std::wstring digits;
  std::copy_if(line.begin(), line.end(), std::back_inserter(digits),
               [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  return digits.empty() ? -1 : std::wcstod(digits.c_str(), nullptr);
}

// Y: is a folder on the file system of C: and Z:, T:, U: and V: one folder
// of another, X: a letter whose folder is gone: every drive is listed, X:
// is not ready, each file system is counted once.
TEST(EdgeReport, DrivesOnOneVolumeCountOnceAndALostFolderIsNotReady) {
  const wine::Run run = Veyrant(L"--report");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const std::vector<std::wstring> lines = Lines(TextOfFile(run.out));
  auto section = std::find(lines.begin(), lines.end(), L"[Drives]");
  ASSERT_NE(section, lines.end());
  std::vector<std::wstring> drives(section + 1, std::find(section + 1, lines.end(), L""));
  auto after = [&](const std::wstring& line) {
    auto at = std::find(drives.begin(), drives.end(), line);
    return at == drives.end() || at + 1 == drives.end() ? std::wstring() : *(at + 1);
  };
  EXPECT_EQ(after(L"Drive X:"), L"\tDrive Type = Unknown");
  EXPECT_EQ(std::find(drives.begin(), drives.end(), L"\tDrive is not ready") - drives.begin(),
            std::find(drives.begin(), drives.end(), L"Drive X:") - drives.begin() + 2)
      << "X: is not ready, the section goes on";
  // The lines of a drive's block that start with label.
  auto value = [&](const std::wstring& drive, const std::wstring& label) {
    auto at = std::find(drives.begin(), drives.end(), drive);
    for (++at; at < drives.end() && at->starts_with(L"\t"); ++at)
      if (at->starts_with(label)) return *at;
    return std::wstring();
  };
  const bool shared = std::find(drives.begin(), drives.end(), L"Drive T:") != drives.end();
  std::vector<const wchar_t*> hardDisks = {L"Drive C:", L"Drive Y:", L"Drive Z:"};
  if (shared) hardDisks.insert(hardDisks.end(), {L"Drive T:", L"Drive U:", L"Drive V:"});
  for (const wchar_t* letter : hardDisks)
    EXPECT_EQ(after(letter), L"\tDrive Type = Hard Disk") << Narrow(letter);
  const double z = MegabytesOf(value(L"Drive Z:", L"\tTotal Space = "));
  const double t = shared ? MegabytesOf(value(L"Drive T:", L"\tTotal Space = ")) : 0;
  const auto total = std::find_if(section, lines.end(), [](const std::wstring& line) {
    return line.starts_with(L"HDD Total Size = ");
  });
  ASSERT_NE(total, lines.end());
  // Where /dev/shm is no file system of its own, T: is a folder of Z: too.
  EXPECT_NEAR(MegabytesOf(*total), z + (t != z ? t : 0), 1.0)
      << "C:, Y: and Z: are one file system of the host, T:, U: and V: one folder of another";
}

// The window's file dialogs in their wide form: a name is the name chosen.
class EdgeWindow : public wine::MainWindowTest {
protected:
  // Save through the dialog under a name; the bytes it wrote there.
  std::string SaveAs(const std::wstring& path) {
    Choose(VEYRANT_IDM_SAVE);
    HWND save = WaitForDialog([](HWND) { return true; });
    if (save == nullptr) return "(no Save dialog)";
    AnswerFileDialog(save, path);
    if (!wine::WaitUntilGone(save)) return "(the dialog stayed)";
    wine::WaitUntil([&] { return !wine::FileBytes(path).empty(); });
    return wine::FileBytes(path);
  }
};

TEST_F(EdgeWindow, SaveAndOpenKeepEveryName) {
  wine::ScratchFolder folder;  // in the profile of Иван
  const std::string other = "the other file\r\n";
  struct Case {
    std::wstring name;
    std::wstring cousin;  // the name the code page would bend it to
  };
  const Case cases[] = {
      {L"\u014Csaka.txt", L"Osaka.txt"},
      {L"caf\u00E9.txt", L"cafe.txt"},
      {L"\u041F\u0440\u0438\u0432\u0435\u0442.txt", L"_.txt"},
      {L"\u5927\u962A.txt", L"__.txt"},
  };
  for (const Case& c : cases) {
    const std::wstring cousin = folder / c.cousin;
    HANDLE f = CreateFileW(cousin.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, other.data(), static_cast<DWORD>(other.size()), &written, nullptr);
    CloseHandle(f);

    // A report's text box, whose Save adds the closing CR LF (the file the
    // last round opened would go back with nothing added).
    Choose(VEYRANT_IDM_REPORT);
    wine::WaitUntil([&] { return wine::TextOf(reportText_).starts_with(L"[General]"); });
    const std::wstring text = L"caf\u00E9 \u041F\u0440\u0438\u0432\u0435\u0442 \u5927\u962A";
    SendMessageW(reportText_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const std::wstring path = folder / c.name;
    const std::string saved = SaveAs(path);
    EXPECT_EQ(saved, std::string(kMark) + Narrow(text) + "\r\n") << Narrow(c.name);
    EXPECT_EQ(wine::FileBytes(cousin), other) << Narrow(c.name) << ": the cousin untouched";

    SendMessageW(reportText_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"something else"));
    Choose(VEYRANT_IDM_OPEN);
    HWND open = WaitForDialog([](HWND) { return true; });
    ASSERT_NE(open, nullptr);
    AnswerFileDialog(open, path);
    ASSERT_TRUE(wine::WaitUntilGone(open));
    wine::WaitUntil([&] { return wine::TextOf(reportText_) != L"something else"; });
    EXPECT_NE(wine::TextOf(reportText_), Widen(other)) << Narrow(c.name) << ": not the cousin";
  }
}

// Save keeps the code page's bytes for a text it holds, and UTF-8 with a
// byte order mark for one it cannot hold.
TEST_F(EdgeWindow, SaveUsesTheCodePageWhereItHoldsTheText) {
  wine::ScratchFolder folder;
  const std::wstring texts[] = {
      L"caf\u00E9",
      L"\u041F\u0440\u0438\u0432\u0435\u0442",
      L"\u5927\u962A",
      L"CYR=\u041F\u0440\u0438\u0432\u0435\u0442 caf\u00E9",
  };
  int n = 0;
  for (const std::wstring& text : texts) {
    SendMessageW(reportText_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const std::string saved = SaveAs(folder / (L"t" + std::to_wstring(++n) + L".txt"));
    const std::string expected = FitsCodePage(text) ? win32::Utf8ToAnsi(Narrow(text)) + "\r\n"
                                                    : std::string(kMark) + Narrow(text) + "\r\n";
    EXPECT_EQ(saved, expected) << Narrow(text);
  }
}

}  // namespace
}  // namespace veyrant
