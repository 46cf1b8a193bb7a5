// The main window without a toolkit: its state, its commands and the rules
// they follow. A front end draws, forwards the user's commands here and
// answers the UiHost calls.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/report_file.h"
#include "run/report.h"
#include "shell/measures.h"

namespace veyrant {

class Platform;

// The answers to the question before edits would be lost, as Notepad asks it.
enum class SaveChoice { Save, DontSave, Cancel };

// What the menu items do (MainMenus); None is a separator's.
enum class Command { Report, Details, Open, Save, SaveShared, Exit, About, None };

// What the shell asks of the front end. The texts that cross here have
// their lines ended by CR LF, as a Windows text box wants them and as the Qt
// window gives them back; Save puts an opened file's own line ends back.
class UiHost {
public:
  virtual ~UiHost() = default;
  virtual std::string Text() = 0;  // what the report text box holds now, edits included
  virtual void SetText(const std::string& text) = 0;
  // An opened file's text into the text box. A front end may take its time
  // over a big one and keep the window answering meanwhile (the shell then
  // takes no command but a close); it stops early once a close is asked for
  // (WindowShell::CloseAsked) and returns false, the text box as it was.
  virtual bool LoadText(const std::string& text) {
    SetText(text);
    return true;
  }
  // Runs work off the window's thread while the window goes on answering
  // (the shell then takes no command but a close) and returns once it is
  // done; what work throws comes out here.
  virtual void RunAside(const std::function<void()>& work) { work(); }
  virtual void SetBusy(bool busy) = 0;  // the hourglass, or the default pointer
  virtual void SetCaption(const std::string& caption) = 0;
  // The file dialogs; nothing on Cancel. Save offers defaultName and asks
  // before overwriting, filter "Text files (*.txt)"; both insist on an
  // existing folder, Open on an existing file and offers every file too
  // ("All files").
  virtual std::optional<std::string> AskSavePath(const std::string& defaultName) = 0;
  virtual std::optional<std::string> AskOpenPath() = 0;
  virtual void ShowError(const std::string& message) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;
  // Save, Don't Save and Cancel, Save the default; Esc is Cancel.
  virtual SaveChoice AskSaveChanges(const std::string& question) = 0;
  // Draws a check mark item's state (MenuItem::checkable). Said after each
  // of its commands, also one that was cancelled or changed nothing: a
  // toolkit that moves the mark on the click itself (Qt) is put right.
  virtual void SetChecked(Command command, bool checked) = 0;
  // Closes the main window: no question asked, every other window goes too.
  virtual void Close() = 0;
  // The About box, modal; returns when it is closed.
  virtual void ShowAbout() = 0;
};

// The menus, in order; an empty caption is a separator. Each caption has
// its access key (Alt+F, then O), one letter of the caption; most items a
// shortcut key too, shown beside the caption.
struct Shortcut {
  bool ctrl = false;
  char letter = 0;   // 'S' with ctrl: Ctrl+S
  int function = 0;  // 5: F5
};
struct MenuItem {
  std::string_view name;
  std::string_view caption;
  Command command;
  char accessKey = 0;
  Shortcut shortcut = {};
  // A check mark beside it, on or off as WindowShell::Checked says.
  bool checkable = false;
};
struct Menu {
  std::string_view name;
  std::string_view caption;
  std::vector<MenuItem> items;
  char accessKey = 0;
};
const std::vector<Menu>& MainMenus();

// The caption as both toolkits take it: "&" before the access key's first
// place ("E&xit"); the user reads the caption as it is.
std::string MenuText(std::string_view caption, char accessKey);
// "Ctrl+S", "F5"; empty for none.
std::string ShortcutText(const Shortcut& shortcut);

inline constexpr std::string_view kMainCaption = "Veyrant";
// The caption while a big file goes into the text box, before how much of it is in.
inline constexpr std::string_view kLoadingCaption = "Veyrant - loading";
// What a screen reader calls the text box.
inline constexpr std::string_view kReportTextName = "Report";
// The caption's mark while the text box holds edits that no Save wrote.
inline constexpr std::string_view kEditedMark = "*";
inline constexpr std::string_view kFileFilterName = "Text files (*.txt)";
inline constexpr std::string_view kFileFilterPattern = "*.txt";
// Open's second filter. Qt's pattern for it is "*": there "*.*" would
// leave out a name without a dot.
inline constexpr std::string_view kAllFilesFilterName = "All files (*.*)";
inline constexpr std::string_view kAllFilesFilterPattern = "*.*";

// Layout in twips.
inline constexpr int kWindowClientWidth = 7650;
inline constexpr int kWindowClientHeight = 4485;
inline constexpr int kTextMargin = 60;

struct Size {
  double width;
  double height;
};
// The text box keeps the margin on all four sides; nothing when the inner
// area is too small for a positive size (the box then stays as it was).
std::optional<Size> TextBoxSize(Size inner);
// The same rule for an inner area measured in pixels: where the text box goes.
std::optional<PixelRect> TextBoxPixels(int innerWidth, int innerHeight, double dpiX, double dpiY);

// How the system tells file names apart: Linux by their bytes; Windows in
// any letter case, and without the dots and blanks at a name's end, which
// it drops.
enum class FileNames { kExact, kWindows };
FileNames FileNamesOf(Platform& os);
// The name as the system takes it: on Windows without its trailing dots and
// blanks.
std::string SystemFileName(std::string path, FileNames names);
// Whether the name ends in ".txt" as the system reads it.
bool EndsInTxt(std::string_view path, FileNames names);
// ".txt" is appended unless the name ends in it: exactly ".txt" on Linux,
// in any letter case on Windows ("OLD.TXT", "rep.txt." stay that file).
std::string WithTxtExtension(std::string path, FileNames names);

// Every line end of a text (LF, CR, CR LF) made CR LF, for the text box.
std::string WithCrLf(std::string_view text);
// The text box's CR LF made the line ends given; kCrLf and kMixed keep them.
std::string WithLineEnds(std::string text, LineEnds ends);
// Whether a text holds a character that a text box takes for a line end
// (Qt's does so with U+2029, U+FDD0 and U+FDD1), which it would give back
// as CR LF.
bool TextBoxBends(std::string_view text);

class WindowShell {
public:
  // details: File > Details checked from the start (veyrant --details).
  WindowShell(Platform& os, UiHost& host, bool details = false);

  // What a menu item does; None does nothing. While a file goes into the
  // text box only Exit is taken (see MayClose): the others would save half
  // of it, or replace it, so they are refused, not kept for later. The
  // report and Open ask first when the text box holds edits (Save, Don't
  // Save, Cancel); Cancel keeps everything as it was. Details turns the
  // details on or off: a report in the text box is built anew with them
  // (or without), after the same question; an opened file stays, and the
  // next report follows the new state.
  void Run(Command command);

  // Whether the report the window builds has the details' sections. Never
  // stored: each start is without them unless asked for.
  bool Details() const { return details_; }
  // The state of a check mark item; false for any other.
  bool Checked(Command command) const;

  // The user changed the text box: from now on the window asks before the
  // edits would be lost, and the caption says so.
  void TextEdited();
  bool Edited() const { return edited_; }
  // "Veyrant", "*Veyrant" with edits.
  std::string Caption() const;

  // The window's own close (its close button, the system menu) and Exit ask
  // here first: true when it may close now, after the edit question if
  // there are edits. While a file goes in, false: the load stops and the
  // window closes right after it, no question asked (it was asked before
  // the file went in), the file on disk untouched.
  bool MayClose();
  // The desktop session is ending: true when the window may end with it,
  // after the edit question if there are edits.
  bool MayEndSession();
  bool Loading() const { return loading_; }
  bool CloseAsked() const { return closeAsked_; }

  // The plain report's sections, and with Details the details' too.
  void BuildReport();
  // A report built elsewhere, with the sections Details() says, shown as if
  // just built here.
  void ShowReport(ReportState report);
  // True when the text box was written.
  bool SaveReportAs();
  bool WriteReport(const std::string& path);
  void OpenReport();
  void ReadReport(const std::string& path);
  // A file dropped on the window: as Open, after the edit question.
  void OpenFile(const std::string& path);
  // The text box with the last report's names, addresses and serials
  // hidden, as --report FILE --redact hides them, in a file of its own; the
  // current file stays the current one.
  void SaveForSharing();

  // The current file, else the last computer name and ".txt", else
  // "Computer.txt".
  std::string DefaultFileName() const;
  // The same with "-shared" before ".txt".
  std::string SharedFileName() const;

  // The file last saved or opened; empty after every report run.
  const std::string& CurrentFile() const { return currentFile_; }
  // How the next Save stores the text: as the file last opened was.
  FileEncoding Encoding() const { return encoding_; }
  LineEnds FileLineEnds() const { return lineEnds_; }
  const ReportState& State() const { return state_; }

private:
  void ToggleDetails();
  // True when nothing unsaved would be lost: no edits, or the user saved
  // them or let them go.
  bool ChangesSettled();
  void SetEdited(bool edited);
  // The Save dialog until it gives a name that may be written: after No to
  // replacing the ".txt" name the window made, it opens again with it.
  std::optional<std::string> AskSaveTarget(std::string offered);

  // What Save writes: a report with its closing CR LF, as ever; an opened
  // file as it was, with its own encoding and line ends and nothing added.
  std::string SavedBytes();

  // Runs work under the busy pointer; what went wrong, if anything. Memory
  // that runs out ends in a message too, `what` and the path before it.
  std::optional<std::string> Busily(const std::string& what, const std::string& path,
                                    const std::function<void()>& work);

  Platform& os_;
  UiHost& host_;
  ReportState state_;
  std::string currentFile_;
  FileEncoding encoding_ = FileEncoding::kAnsi;
  LineEnds lineEnds_ = LineEnds::kCrLf;
  bool report_ = true;  // the text box holds a report (and its edits), not an opened file
  // The opened file's text as it was, kept until the first edit where the
  // text box cannot give it back (line ends of more than one kind, or
  // characters it takes for line ends).
  std::optional<std::string> asOpened_;
  bool loading_ = false;
  bool closeAsked_ = false;
  bool edited_ = false;
  bool asking_ = false;   // the edit question, or the Save it led to, is open
  bool closing_ = false;  // the window may close: no second question
  bool details_ = false;
};

// The caption while a file goes in: how much of it is in, in percent.
std::string LoadingCaption(int percent);

// Where a piece of about `piece` bytes of UTF-8 text from `at` ends, for a
// front end that puts a big text in a piece at a time: after a line end, so
// no CR LF and no character is cut in two.
std::size_t PieceEnd(std::string_view text, std::size_t at, std::size_t piece);

// The question before edits would be lost: about the current file, or the
// report when there is none.
std::string SaveChangesQuestion(std::string_view currentFile);

}  // namespace veyrant
