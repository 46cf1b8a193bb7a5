// The main window: draws the shell's state and forwards the menu commands
// to it. Everything the commands decide is in ui/window_shell.h.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/window_shell.h"

class QPlainTextEdit;
class QTextDocument;

namespace veyrant {
class Platform;
}

namespace veyrant::qt {

class DialogProvider;
class MailOpener;

class MainWindow : public QMainWindow, public UiHost {
public:
  // Shows the report before it returns, so the window is first shown with
  // the report in its text box: the one `prepared` gives, else one built now.
  // details: File > Details checked from the start, and `prepared` built
  // with the details.
  using PreparedReport = std::function<std::optional<ReportState>()>;
  MainWindow(Platform& os, DialogProvider& dialogs, MailOpener& mail,
             const PreparedReport& prepared = {}, bool details = false);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void ShowCentered();
  WindowShell& Shell() { return shell_; }
  // The desktop session ends (its session manager's commit): false when
  // the user kept it from ending. mayAsk: the session manager lets the
  // window ask the edit question.
  bool SessionMayEnd(bool mayAsk);

  // UiHost
  std::string Text() override;
  void SetText(const std::string& text) override;
  bool LoadText(const std::string& text) override;
  void RunAside(const std::function<void()>& work) override;
  void SetBusy(bool busy) override;
  void SetCaption(const std::string& caption) override;
  SaveChoice AskSaveChanges(const std::string& question) override;
  std::optional<std::string> AskSavePath(const std::string& defaultName) override;
  std::optional<std::string> AskOpenPath() override;
  void ShowError(const std::string& message) override;
  bool AskYesNo(const std::string& question) override;
  void SetChecked(Command command, bool checked) override;
  void Close() override;
  void ShowAbout() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildMenus();
  void ApplyResizeRule();
  void ShowLoading(bool loading);
  // Runs work on a thread of its own while the window's events are handled,
  // and the loading signs from `signsAfterMs` on; what work throws comes out
  // here.
  void WaitAside(const std::function<void()>& work, int signsAfterMs,
                 const std::function<void()>& whileWaiting = {});
  // The local file of a drag that brings one.
  static std::optional<std::string> DroppedFile(const QEvent* event);

  Platform& os_;
  DialogProvider& dialogs_;
  MailOpener& mail_;
  QWidget* client_;
  QPlainTextEdit* reportText_;
  // The document of the last big text, a child of the text box; until one
  // came, the text box's own.
  QTextDocument* ownDocument_ = nullptr;
  bool loadingShown_ = false;
  bool settingText_ = false;  // the window's own text going in: no edit
  QTimer dropped_;            // opens droppedFile_ once the drop is over
  std::string droppedFile_;
  WindowShell shell_;
};

}  // namespace veyrant::qt
