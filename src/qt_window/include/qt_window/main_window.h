// The main window: draws the shell's state and forwards the menu commands
// to it. Everything the commands decide is in ui/window_shell.h.
#pragma once

#include <QMainWindow>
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
  using PreparedReport = std::function<std::optional<ReportState>()>;
  MainWindow(Platform& os, DialogProvider& dialogs, MailOpener& mail,
             const PreparedReport& prepared = {});
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void ShowCentered();
  WindowShell& Shell() { return shell_; }

  // UiHost
  std::string Text() override;
  void SetText(const std::string& text) override;
  bool LoadText(const std::string& text) override;
  void SetBusy(bool busy) override;
  std::optional<std::string> AskSavePath(const std::string& defaultName) override;
  std::optional<std::string> AskOpenPath() override;
  void ShowError(const std::string& message) override;
  bool AskYesNo(const std::string& question) override;
  void Close() override;
  void ShowAbout() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildMenus();
  void ApplyResizeRule();
  void ShowLoading(bool loading);

  Platform& os_;
  DialogProvider& dialogs_;
  MailOpener& mail_;
  QWidget* client_;
  QPlainTextEdit* reportText_;
  // The document of the last big text, a child of the text box; until one
  // came, the text box's own.
  QTextDocument* ownDocument_ = nullptr;
  WindowShell shell_;
};

}  // namespace veyrant::qt
