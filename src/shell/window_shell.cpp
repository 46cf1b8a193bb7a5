#include "shell/window_shell.h"

#include <new>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "reading/report_file.h"

namespace veyrant {

namespace {

// The busy pointer for as long as a command works, whatever way it ends.
class Busy {
public:
  explicit Busy(UiHost& host) : host_(host) { host_.SetBusy(true); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  ~Busy() { host_.SetBusy(false); }

private:
  UiHost& host_;
};

}  // namespace

const std::vector<Menu>& MainMenus() {
  static const std::vector<Menu> menus = {
      {"MnuFile",
       "File",
       {{"MnuFileVeyrant", "Veyrant", Command::Report, 'V'},
        {"MnuFileSeparator1", "", Command::None},
        {"MnuFileOpen", "Open...", Command::Open, 'O'},
        {"MnuFileSave", "Save...", Command::Save, 'S'},
        {"MnuFileSeparator2", "", Command::None},
        {"MnuFileExit", "Exit", Command::Exit, 'x'}},
       'F'},
      {"MnuHelp", "Help", {{"MnuHelpAbout", "About", Command::About, 'A'}}, 'H'},
  };
  return menus;
}

std::string MenuText(std::string_view caption, char accessKey) {
  std::string text(caption);
  const auto at = accessKey == 0 ? std::string::npos : text.find(accessKey);
  if (at != std::string::npos) text.insert(at, 1, '&');
  return text;
}

std::optional<Size> TextBoxSize(Size inner) {
  // Single precision, as the window's own measures are.
  const float width = static_cast<float>(inner.width) - 2.0F * kTextMargin;
  const float height = static_cast<float>(inner.height) - 2.0F * kTextMargin;
  if (width <= 0 || height <= 0) return std::nullopt;
  return Size{width, height};
}

std::optional<PixelRect> TextBoxPixels(int innerWidth, int innerHeight, double dpiX, double dpiY) {
  const auto size =
      TextBoxSize({PixelsToTwips(innerWidth, dpiX), PixelsToTwips(innerHeight, dpiY)});
  if (!size) return std::nullopt;
  return PixelRect{TwipsToPixels(kTextMargin, dpiX), TwipsToPixels(kTextMargin, dpiY),
                   TwipsToPixels(size->width, dpiX), TwipsToPixels(size->height, dpiY)};
}

std::string WithTxtExtension(std::string path) {
  if (!path.ends_with(".txt")) path += ".txt";
  return path;
}

WindowShell::WindowShell(Platform& os, UiHost& host) : os_(os), host_(host) {}

std::string LoadingCaption(int percent) {
  return std::string(kLoadingCaption) + " " + std::to_string(percent) + "%";
}

void WindowShell::Run(Command command) {
  if (loading_ && command != Command::Exit) return;
  switch (command) {
    case Command::Report:
      BuildReport();
      break;
    case Command::Open:
      OpenReport();
      break;
    case Command::Save:
      SaveReportAs();
      break;
    case Command::Exit:
      if (MayClose()) host_.Close();
      break;
    case Command::About:
      host_.ShowAbout();
      break;
    case Command::None:
      break;
  }
}

void WindowShell::BuildReport() {
  Busy busy(host_);
  currentFile_.clear();
  encoding_ = FileEncoding::kAnsi;
  host_.SetText({});
  veyrant::BuildReport(os_, state_);
  host_.SetText(state_.ReportText);
}

void WindowShell::ShowReport(ReportState report) {
  currentFile_.clear();
  encoding_ = FileEncoding::kAnsi;
  state_ = std::move(report);
  host_.SetText(state_.ReportText);
}

std::string WindowShell::DefaultFileName() const {
  if (!currentFile_.empty()) return currentFile_;
  if (!state_.LastComputerName.empty()) return state_.LastComputerName + ".txt";
  return "Computer.txt";
}

void WindowShell::SaveReportAs() {
  // The whole default is offered: a cut one would save to another file.
  const auto chosen = host_.AskSavePath(DefaultFileName());
  if (!chosen) return;
  const std::string path = WithTxtExtension(*chosen);
  // The dialog asked only about the name as typed.
  if (path != *chosen && os_.FileExists(path) && !host_.AskYesNo(OverwriteQuestion(path))) return;
  WriteReport(path);
}

void WindowShell::WriteReport(const std::string& path) {
  const auto error = Busily("Cannot write", path, [&] {
    os_.WriteWholeFile(path, ReportFileBytes(os_, host_.Text(), encoding_));
  });
  if (error) {
    host_.ShowError(*error);  // the file on disk and the current file stay as they were
    return;
  }
  currentFile_ = path;
}

void WindowShell::OpenReport() {
  const auto chosen = host_.AskOpenPath();
  if (!chosen) return;
  ReadReport(*chosen);
}

bool WindowShell::MayClose() {
  if (!loading_) return true;
  closeAsked_ = true;
  return false;
}

void WindowShell::ReadReport(const std::string& path) {
  // The whole file first: a failed read leaves the text box as it was.
  FileEncoding encoding = FileEncoding::kAnsi;
  bool whole = false;
  const auto error = Busily("Cannot open", path, [&] {
    FileText file = TextOfFileBytes(os_, path, os_.ReadWholeFile(path));
    encoding = file.encoding;
    loading_ = true;
    whole = host_.LoadText(file.text);
  });
  loading_ = false;
  if (closeAsked_) {
    host_.Close();  // what the user asked for last; a message would only hold it up
    return;
  }
  if (error) {
    host_.ShowError(*error);
    return;
  }
  // The file is the current one only once the text box holds all of it.
  if (!whole) return;
  currentFile_ = path;
  encoding_ = encoding;
}

// The message comes after the pointer is back: an hourglass over it would
// say the program is still at work.
std::optional<std::string> WindowShell::Busily(const std::string& what, const std::string& path,
                                               const std::function<void()>& work) {
  Busy busy(host_);
  try {
    work();
  } catch (const RuntimeError& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return what + " \"" + path + "\": " + std::string(kNoMemoryReason);
  }
  return std::nullopt;
}

}  // namespace veyrant
