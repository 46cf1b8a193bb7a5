// What the window asks of the desktop: the file dialogs, the message box
// and the mail handler. Tests answer these without a modal dialog.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/window_shell.h"

class QFileDialog;
class QMessageBox;
class QWidget;

namespace veyrant::qt {

class DialogProvider {
public:
  virtual ~DialogProvider() = default;
  // The full path chosen, nothing on Cancel.
  virtual std::optional<std::string> AskSavePath(QWidget* owner,
                                                 const std::string& defaultName) = 0;
  virtual std::optional<std::string> AskOpenPath(QWidget* owner) = 0;
  virtual void ShowWarning(QWidget* owner, const std::string& message) = 0;
  // Yes and No, No the default; true for Yes.
  virtual bool AskYesNo(QWidget* owner, const std::string& question) = 0;
  // Save, Don't Save and Cancel, Save the default.
  virtual SaveChoice AskSaveChanges(QWidget* owner, const std::string& question) = 0;
};

class MailOpener {
public:
  virtual ~MailOpener() = default;
  // False when no mail program took the link.
  virtual bool Open(const std::string& url) = 0;
};

// The Save and Open dialogs as AskSavePath and AskOpenPath show them,
// before they are shown.
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* owner, const std::string& defaultName);
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* owner);

// The real ones: QFileDialog, QMessageBox::warning, QDesktopServices.
class QtDialogs : public DialogProvider {
public:
  std::optional<std::string> AskSavePath(QWidget* owner, const std::string& defaultName) override;
  std::optional<std::string> AskOpenPath(QWidget* owner) override;
  void ShowWarning(QWidget* owner, const std::string& message) override;
  bool AskYesNo(QWidget* owner, const std::string& question) override;
  SaveChoice AskSaveChanges(QWidget* owner, const std::string& question) override;
};

// The question of AskSaveChanges, before it is shown.
std::unique_ptr<QMessageBox> MakeSaveChangesBox(QWidget* owner, const std::string& question);

class DesktopMailOpener : public MailOpener {
public:
  bool Open(const std::string& url) override;
};

}  // namespace veyrant::qt
