#include "shell/window_shell.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "reading/redact.h"
#include "reading/report_file.h"
#include "run/sections.h"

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
       {{"MnuFileVeyrant", "Veyrant", Command::Report, 'V', {false, 0, 5}},
        {"MnuFileDetails", "Details", Command::Details, 'D', {}, true},
        {"MnuFileSeparator1", "", Command::None},
        {"MnuFileOpen", "Open...", Command::Open, 'O', {true, 'O'}},
        {"MnuFileSave", "Save...", Command::Save, 'S', {true, 'S'}},
        {"MnuFileSaveShared", "Save for Sharing...", Command::SaveShared, 'h'},
        {"MnuFileSeparator2", "", Command::None},
        {"MnuFileExit", "Exit", Command::Exit, 'x', {true, 'Q'}}},
       'F'},
      {"MnuHelp", "Help", {{"MnuHelpAbout", "About", Command::About, 'A', {false, 0, 1}}}, 'H'},
  };
  return menus;
}

std::string MenuText(std::string_view caption, char accessKey) {
  std::string text(caption);
  const auto at = accessKey == 0 ? std::string::npos : text.find(accessKey);
  if (at != std::string::npos) text.insert(at, 1, '&');
  return text;
}

std::string ShortcutText(const Shortcut& shortcut) {
  if (shortcut.function != 0) return "F" + std::to_string(shortcut.function);
  if (shortcut.letter == 0) return {};
  return std::string(shortcut.ctrl ? "Ctrl+" : "") + shortcut.letter;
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

FileNames FileNamesOf(Platform& os) {
  return os.WindowsFileNames() ? FileNames::kWindows : FileNames::kExact;
}

std::string SystemFileName(std::string path, FileNames names) {
  if (names == FileNames::kWindows) {
    const auto last = path.find_last_not_of(". ");
    // A last part of dots and blanks alone ("..") names a folder: left.
    if (last != std::string::npos && path[last] != '\\' && path[last] != '/') path.resize(last + 1);
  }
  return path;
}

bool EndsInTxt(std::string_view path, FileNames names) {
  constexpr std::string_view kTxt = ".txt";
  if (names == FileNames::kExact) return path.ends_with(kTxt);
  const std::string name = SystemFileName(std::string(path), names);
  if (name.size() < kTxt.size()) return false;
  const std::string_view end = std::string_view(name).substr(name.size() - kTxt.size());
  return std::equal(end.begin(), end.end(), kTxt.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

std::string WithTxtExtension(std::string path, FileNames names) {
  path = SystemFileName(std::move(path), names);
  if (!EndsInTxt(path, names)) path += ".txt";
  return path;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find_first_of("\r\n", at);
    out.append(text.substr(at, end - at));
    if (end == std::string_view::npos) break;
    out.append("\r\n");
    at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return out;
}

std::string WithLineEnds(std::string text, LineEnds ends) {
  if (ends != LineEnds::kLf && ends != LineEnds::kCr) return text;
  // In place: each CR LF becomes one byte, so the text only shrinks.
  std::size_t to = 0;
  for (std::size_t from = 0; from < text.size(); ++from) {
    if (text[from] == '\r' && from + 1 < text.size() && text[from + 1] == '\n') {
      text[to++] = ends == LineEnds::kLf ? '\n' : '\r';
      ++from;
    } else {
      text[to++] = text[from];
    }
  }
  text.resize(to);
  return text;
}

bool TextBoxBends(std::string_view text) {
  for (const std::string_view separator : {"\xE2\x80\xA9", "\xEF\xB7\x90", "\xEF\xB7\x91"})
    if (text.find(separator) != std::string_view::npos) return true;
  return false;
}

WindowShell::WindowShell(Platform& os, UiHost& host, bool details)
    : os_(os), host_(host), details_(details) {}

bool WindowShell::Checked(Command command) const { return command == Command::Details && details_; }

std::string LoadingCaption(int percent) {
  return std::string(kLoadingCaption) + " " + std::to_string(percent) + "%";
}

std::size_t PieceEnd(std::string_view text, std::size_t at, std::size_t piece) {
  if (text.size() - at <= piece) return text.size();
  const std::size_t lineEnd = text.rfind('\n', at + piece);
  if (lineEnd != std::string_view::npos && lineEnd > at) return lineEnd + 1;
  std::size_t end = at + piece;  // one long line: cut it, but between two characters
  auto inside = [&](std::size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 || text[i] == '\n';
  };
  while (end > at + 1 && inside(end)) --end;
  return end;
}

std::string SaveChangesQuestion(std::string_view currentFile) {
  return "Do you want to save changes to " +
         (currentFile.empty() ? std::string("the report") : std::string(currentFile)) + "?";
}

void WindowShell::Run(Command command) {
  if (loading_ && command != Command::Exit) return;
  switch (command) {
    case Command::Report:
      if (ChangesSettled()) BuildReport();
      break;
    case Command::Details:
      ToggleDetails();
      break;
    case Command::Open:
      OpenReport();
      break;
    case Command::Save:
      SaveReportAs();
      break;
    case Command::SaveShared:
      SaveForSharing();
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

void WindowShell::TextEdited() {
  asOpened_.reset();  // from now on the text box's text is the one to save
  SetEdited(true);
}

std::string WindowShell::Caption() const {
  return (edited_ ? std::string(kEditedMark) : std::string()) + std::string(kMainCaption);
}

void WindowShell::SetEdited(bool edited) {
  if (edited == edited_) return;
  edited_ = edited;
  host_.SetCaption(Caption());
}

bool WindowShell::ChangesSettled() {
  if (!edited_) return true;
  asking_ = true;
  bool settled = false;
  switch (host_.AskSaveChanges(SaveChangesQuestion(currentFile_))) {
    case SaveChoice::Save:
      settled = SaveReportAs();  // a cancelled or failed Save cancels the command
      break;
    case SaveChoice::DontSave:
      settled = true;
      break;
    case SaveChoice::Cancel:
      break;
  }
  asking_ = false;
  return settled;
}

// A report on show is built anew to match the mark, as the report command
// builds it. An opened file is no report: it stays, edits and all, and only
// the next report has the details or not.
void WindowShell::ToggleDetails() {
  if (!report_ || ChangesSettled()) {
    details_ = !details_;
    if (report_) BuildReport();
  }
  host_.SetChecked(Command::Details, details_);
}

void WindowShell::BuildReport() {
  Busy busy(host_);
  currentFile_.clear();
  encoding_ = FileEncoding::kAnsi;
  lineEnds_ = LineEnds::kCrLf;
  report_ = true;
  asOpened_.reset();
  host_.SetText({});
  veyrant::BuildReport(
      os_, state_, [this](const Section& section) { return details_ || InPlainReport(section); });
  host_.SetText(state_.ReportText);
  SetEdited(false);
}

void WindowShell::ShowReport(ReportState report) {
  currentFile_.clear();
  encoding_ = FileEncoding::kAnsi;
  lineEnds_ = LineEnds::kCrLf;
  report_ = true;
  asOpened_.reset();
  state_ = std::move(report);
  host_.SetText(state_.ReportText);
  SetEdited(false);
}

std::string WindowShell::DefaultFileName() const {
  if (!currentFile_.empty()) return currentFile_;
  if (!state_.LastComputerName.empty()) return state_.LastComputerName + ".txt";
  return "Computer.txt";
}

std::string WindowShell::SharedFileName() const {
  std::string name = SystemFileName(DefaultFileName(), FileNamesOf(os_));
  if (EndsInTxt(name, FileNamesOf(os_))) name.resize(name.size() - 4);
  return name + "-shared.txt";
}

std::optional<std::string> WindowShell::AskSaveTarget(std::string offered) {
  for (;;) {
    // The whole default is offered: a cut one would save to another file.
    const auto chosen = host_.AskSavePath(offered);
    if (!chosen) return std::nullopt;
    const FileNames names = FileNamesOf(os_);
    std::string path = WithTxtExtension(*chosen, names);
    // The dialog asked only about the name as typed, which the system may
    // take for the same one.
    if (path == SystemFileName(*chosen, names) || !os_.FileExists(path) ||
        host_.AskYesNo(OverwriteQuestion(path)))
      return path;
    offered = std::move(path);
  }
}

bool WindowShell::SaveReportAs() {
  const auto path = AskSaveTarget(DefaultFileName());
  return path && WriteReport(*path);
}

bool WindowShell::WriteReport(const std::string& path) {
  const auto error = Busily("Cannot write", path, [&] { os_.WriteWholeFile(path, SavedBytes()); });
  if (error) {
    host_.ShowError(*error);  // the file on disk and the current file stay as they were
    return false;
  }
  currentFile_ = path;
  SetEdited(false);
  return true;
}

std::string WindowShell::SavedBytes() {
  if (asOpened_) return TextFileBytes(os_, *asOpened_, encoding_);
  const std::string text = WithLineEnds(host_.Text(), lineEnds_);
  return report_ ? ReportFileBytes(os_, text, encoding_) : TextFileBytes(os_, text, encoding_);
}

void WindowShell::SaveForSharing() {
  const auto path = AskSaveTarget(SharedFileName());
  if (!path) return;
  // Written as --report FILE writes; the text box and its edits stay as they are.
  const auto error = Busily("Cannot write", *path, [&] {
    os_.WriteWholeFile(*path, ReportFileBytes(os_, RedactReport(host_.Text(), state_.ReportText)));
  });
  if (error) host_.ShowError(*error);
}

void WindowShell::OpenReport() {
  if (!ChangesSettled()) return;
  const auto chosen = host_.AskOpenPath();
  if (!chosen) return;
  ReadReport(*chosen);
}

void WindowShell::OpenFile(const std::string& path) {
  if (loading_ || !ChangesSettled()) return;
  ReadReport(path);
}

bool WindowShell::MayClose() {
  if (closing_) return true;
  if (asking_) return false;  // the question already open answers for this close too
  if (loading_) {
    closeAsked_ = true;
    return false;
  }
  closing_ = ChangesSettled();
  return closing_;
}

bool WindowShell::MayEndSession() {
  if (closing_ || loading_) return true;
  if (asking_) return false;
  return ChangesSettled();
}

void WindowShell::ReadReport(const std::string& path) {
  // The whole file first: a failed read leaves the text box as it was.
  FileEncoding encoding = FileEncoding::kAnsi;
  LineEnds lineEnds = LineEnds::kCrLf;
  std::optional<std::string> asOpened;
  bool whole = false;
  loading_ = true;
  const auto error = Busily("Cannot open", path, [&] {
    std::string shown;
    // A big file takes seconds to read and check: off the window's thread.
    host_.RunAside([&] {
      FileText file = TextOfFileBytes(os_, path, os_.ReadWholeFile(path));
      encoding = file.encoding;
      lineEnds = file.lineEnds;
      if (lineEnds == LineEnds::kMixed || TextBoxBends(file.text)) asOpened = file.text;
      shown = lineEnds == LineEnds::kCrLf ? std::move(file.text) : WithCrLf(file.text);
    });
    if (closeAsked_) return;
    whole = host_.LoadText(shown);
  });
  loading_ = false;
  if (closeAsked_) {
    // What the user asked for last, the question asked before the file
    // went in; a message would only hold it up.
    closeAsked_ = false;
    closing_ = true;
    host_.Close();
    return;
  }
  host_.SetCaption(Caption());  // the loading caption goes
  if (error) {
    host_.ShowError(*error);
    return;
  }
  // The file is the current one only once the text box holds all of it.
  if (!whole) return;
  currentFile_ = path;
  encoding_ = encoding;
  lineEnds_ = lineEnds;
  report_ = false;
  asOpened_ = std::move(asOpened);
  SetEdited(false);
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
