// How long the window's Open takes for big files, from the menu command
// until the text box holds the text, on Qt's offscreen platform with this
// machine's backend; and the process's peak memory. Prints medians; asserts
// nothing. open_bench [RUNS]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "qt_window/main_window.h"
#include "reading/report_file.h"
#include "scripted_desktop.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "");
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("veyrant-open-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  auto os = veyrant::MakeHostPlatform();
  veyrant::qt::testing::ScriptedDialogs dialogs;
  veyrant::qt::testing::ScriptedMail mail;
  veyrant::qt::MainWindow window(*os, dialogs, mail);
  const std::string line = "Physical Memory Total = 24 102 Mb\r\n";
  for (const std::size_t megabytes : {10u, 50u, 128u}) {
    const fs::path file = folder / (std::to_string(megabytes) + ".txt");
    {
      std::ofstream out(file, std::ios::binary);
      // At most the size: 128 MiB is the most Open takes.
      for (std::size_t n = line.size(); n <= (megabytes << 20); n += line.size()) out << line;
    }
    std::vector<double> ms;
    std::vector<double> readMs;
    std::vector<double> stalls;
    for (int i = 0; i < runs; ++i) {
      // The shell's part alone: the read and the check that it is text.
      const auto read = std::chrono::steady_clock::now();
      const auto text =
          veyrant::TextOfFileBytes(*os, file.string(), os->ReadWholeFile(file.string()));
      readMs.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - read)
              .count());
      window.Shell().BuildReport();  // an empty start each time
      dialogs.answers = {file.string()};
      // The longest time the window's event loop did not run: what the user
      // sees as a frozen window.
      auto last = std::chrono::steady_clock::now();
      double longest = 0;
      QTimer tick;
      QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
      });
      tick.start(10);
      const auto start = std::chrono::steady_clock::now();
      last = start;
      window.Shell().OpenReport();
      const auto end = std::chrono::steady_clock::now();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(end - last).count());
      stalls.push_back(longest);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(readMs.begin(), readMs.end());
    std::sort(stalls.begin(), stalls.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "Open of %3zu MB: median %7.1f ms (read and check %6.1f ms, longest stall %6.1f ms) over "
        "%d runs; peak memory so far %ld MB\n",
        megabytes, ms[ms.size() / 2], readMs[readMs.size() / 2], stalls[stalls.size() / 2], runs,
        usage.ru_maxrss / 1024);
    fs::remove(file);
  }
  fs::remove_all(folder);
  return 0;
}
