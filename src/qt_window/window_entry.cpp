// veyrant-qt.so: the window, loaded by veyrant only when a window is
// wanted, so that a report run never maps a toolkit library.
#include "qt_window/window_entry.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/platform.h"
#include "qt_window/artwork.h"
#include "qt_window/desktop.h"
#include "qt_window/main_window.h"
#include "qt_window/qt_text.h"

namespace {

// While the toolkit starts, its messages are held back: when no display
// can be opened it ends the process with a fatal one, and the user gets
// our one line and the report instead of Qt's advice.
VeyrantNoDisplay noDisplay = nullptr;
QtMessageHandler previousHandler = nullptr;
std::vector<std::string> held;
std::string firstHeld;

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && noDisplay != nullptr) {
    std::string reason = firstHeld.empty() ? message.toStdString() : firstHeld;
    reason = reason.substr(0, reason.find('\n'));
    noDisplay(reason.c_str());
  }
  if (firstHeld.empty()) firstHeld = message.toStdString();
  held.push_back(qFormatLogMessage(type, context, message).toStdString());
}

void StopHolding() {
  qInstallMessageHandler(previousHandler);
  for (const std::string& line : held) std::fprintf(stderr, "%s\n", line.c_str());
  held.clear();
}

// The program's report, when it has one whole.
std::optional<veyrant::ReportState> Prepared(VeyrantTakeReport takeReport) {
  VeyrantPreparedReport report{};
  if (takeReport == nullptr || takeReport(&report) == 0) return std::nullopt;
  return veyrant::ReportState{std::string(report.text, report.textSize),
                              std::string(report.computerName, report.computerNameSize)};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int veyrant_window_main(
    int argc, char** argv, VeyrantNoDisplay onNoDisplay, VeyrantTakeReport takeReport,
    const char* openFile, int details) {
  noDisplay = onNoDisplay;
  previousHandler = qInstallMessageHandler(HoldWhileStarting);
  QApplication app(argc, argv);
  StopHolding();
  auto* style = new veyrant::qt::OwnPicturesStyle;
  style->setParent(&app);  // the application's, as setStyle makes it anyway
  QApplication::setStyle(style);
  QApplication::setWindowIcon(veyrant::qt::VeyrantIcon());

  const std::unique_ptr<veyrant::Platform> os = veyrant::MakeHostPlatform();
  veyrant::qt::QtDialogs dialogs;
  veyrant::qt::DesktopMailOpener mail;
  veyrant::qt::MainWindow window(
      *os, dialogs, mail, [takeReport] { return Prepared(takeReport); }, details != 0);
  window.ShowCentered();
  // From the running event loop: a big file's load and a message need it.
  QTimer open;
  open.setSingleShot(true);
  const std::string file = openFile != nullptr ? openFile : "";
  QObject::connect(&open, &QTimer::timeout, &window, [&] { window.Shell().ReadReport(file); });
  if (!file.empty()) open.start(0);
  return QApplication::exec();
}

static_assert(std::is_same_v<decltype(&veyrant_window_main), VeyrantWindowMain>);
