// How long Open of a big file takes in veyrant.exe's window under Wine, and
// where the time goes: the read, the check that it is text, the wide text
// for the window, the text box taking it in one piece (in a text box of
// this program's own); then the window itself, driven through its File menu,
// from the Open dialog's OK until the text box holds the whole file, and
// the longest time the window took to answer meanwhile. Prints medians;
// asserts nothing. VEYRANT_BENCH_SIZES (MiB, "10,50,128") and
// VEYRANT_BENCH_RUNS (3) choose what it measures.
#include <gtest/gtest.h>

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "reading/report_file.h"
#include "win32/win32_text.h"
#include "window_driver.h"
#include "wine_host.h"

namespace veyrant {
namespace {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MsSince(const LARGE_INTEGER& start) {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

double Time(const std::function<void()>& work) {
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  work();
  return MsSince(start);
}

std::vector<std::size_t> Sizes() {
  const std::string listed = wine::Environment(L"VEYRANT_BENCH_SIZES");
  std::vector<std::size_t> sizes;
  std::stringstream in(listed.empty() ? "10,50,128" : listed);
  for (std::string item; std::getline(in, item, ',');)
    sizes.push_back(static_cast<std::size_t>(std::strtoul(item.c_str(), nullptr, 10)));
  return sizes;
}

int Runs() {
  const std::string runs = wine::Environment(L"VEYRANT_BENCH_RUNS");
  return runs.empty() ? 3 : std::max(1, std::atoi(runs.c_str()));
}

using wine::MainWindowTest;

TEST_F(MainWindowTest, OpenOfBigFiles) {
  wine::ScratchFolder folder;
  auto os = MakeHostPlatform();
  const int runs = Runs();
  for (const std::size_t megabytes : Sizes()) {
    const std::wstring file = folder / (std::to_wstring(megabytes) + L".txt");
    // At most the limit: 128 MiB of lines is just under it.
    const std::size_t lines = wine::WriteNumberedLines(file, megabytes << 20);
    const auto length = static_cast<LRESULT>(lines * wine::NumberedLine(0).size());
    const std::string path = win32::Narrow(file);
    std::vector<double> read, check, widen, control, open, answer;
    for (int run = 0; run < runs; ++run) {
      std::string bytes;
      read.push_back(Time([&] { bytes = os->ReadWholeFile(path); }));
      FileText text;
      check.push_back(Time([&] { text = TextOfFileBytes(*os, path, bytes); }));
      bytes = {};
      std::wstring wide;
      widen.push_back(Time([&] { wide = win32::Widen(text.text); }));
      text = {};
      HWND box = CreateWindowExW(
          0, L"EDIT", L"",
          WS_POPUP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, 0, 0,
          400, 300, nullptr, nullptr, nullptr, nullptr);
      SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
      control.push_back(Time([&] { SetWindowTextW(box, wide.c_str()); }));
      const auto took = GetWindowTextLengthW(box);
      DestroyWindow(box);
      if (took != length)
        std::printf("  the text box took %d of %ld characters\n", took, static_cast<long>(length));

      wine::AnswerWatch watch(mainWindow_);
      OpenThroughDialog(file);
      open.push_back(WaitForLength(length));
      watch.Stop();
      answer.push_back(watch.LongestMs());
      Choose(VEYRANT_IDM_REPORT);  // a small text again before the next run
      for (int i = 0; i < 1200 && ReportLength(60000) == length; ++i) Sleep(50);
    }
    std::printf(
        "Open of %3lu MiB (%d runs, medians): read %.0f ms, check %.0f ms, wide text %.0f ms, "
        "text box in one piece %.0f ms; window: whole text after %.0f ms, answered within "
        "%.0f ms at most\n",
        static_cast<unsigned long>(megabytes), runs, Median(read), Median(check), Median(widen),
        Median(control), Median(open), Median(answer));
    std::fflush(stdout);
    DeleteFileW(file.c_str());
  }
}

}  // namespace
}  // namespace veyrant
