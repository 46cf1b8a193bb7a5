// Form1, the main window: draws the shell's state and forwards the menu
// commands to it. Everything the commands decide is in ui/main_window.h.
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

#include "ui/main_window.h"

class QPlainTextEdit;

namespace veyrant {
class Platform;
}

namespace veyrant::qt {

class DialogProvider;
class MailOpener;

class Form1 : public QMainWindow, public UiHost {
public:
  // Builds the report before it returns, so the window is first shown
  // with the report in Text1.
  Form1(Platform& os, DialogProvider& dialogs, MailOpener& mail);
  ~Form1() override;
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  void ShowCentered();
  MainWindow& Shell() { return shell_; }

  // UiHost
  std::string Text() override;
  void SetText(const std::string& text) override;
  void SetBusy(bool busy) override;
  std::optional<std::string> AskSavePath(const std::string& defaultName) override;
  std::optional<std::string> AskOpenPath() override;
  void ShowError(const std::string& message) override;
  bool AskYesNo(const std::string& question) override;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildMenus();
  void Run(Command command);
  void ApplyResizeRule();
  void ShowAbout();

  Platform& os_;
  DialogProvider& dialogs_;
  MailOpener& mail_;
  QWidget* client_;
  QPlainTextEdit* text1_;
  MainWindow shell_;
};

}  // namespace veyrant::qt
