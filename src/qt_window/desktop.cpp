#include "qt_window/desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "qt_window/qt_text.h"
#include "shell/window_shell.h"

namespace veyrant::qt {

namespace {

// Qt's own dialog lets a name in a folder that does not exist through.
class SaveDialog : public QFileDialog {
public:
  using QFileDialog::QFileDialog;

protected:
  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QDir folder = QFileInfo(files.first()).absoluteDir();
      if (!folder.exists()) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The folder \"%1\" does not exist.")
                                 .arg(QDir::toNativeSeparators(folder.path())));
        return;
      }
    }
    QFileDialog::accept();
  }
};

void SetFilter(QFileDialog& dialog) {
  dialog.setNameFilter(Q(kFileFilterName));
  dialog.setDefaultSuffix({});  // the ".txt" rule is the window's, not the dialog's
}

std::optional<std::string> Run(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}

}  // namespace

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* owner, const std::string& defaultName) {
  auto dialog = std::make_unique<SaveDialog>(owner);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);  // asks before overwriting
  // The filter first: set later, it would give the proposed name its
  // pattern's extension (notes.log offered as notes.txt).
  SetFilter(*dialog);
  dialog->selectFile(Q(defaultName));  // the whole path, however long
  return dialog;
}

std::optional<std::string> QtDialogs::AskSavePath(QWidget* owner, const std::string& defaultName) {
  return Run(*MakeSaveDialog(owner, defaultName));
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* owner) {
  auto dialog = std::make_unique<QFileDialog>(owner);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  SetFilter(*dialog);
  // Every file too: "*", as "*.*" would leave out names without a dot.
  dialog->setNameFilters({Q(kFileFilterName), QStringLiteral("All files (*)")});
  return dialog;
}

std::optional<std::string> QtDialogs::AskOpenPath(QWidget* owner) {
  return Run(*MakeOpenDialog(owner));
}

void QtDialogs::ShowWarning(QWidget* owner, const std::string& message) {
  QMessageBox::warning(owner, Q(kMainCaption), Q(message));
}

bool QtDialogs::AskYesNo(QWidget* owner, const std::string& question) {
  return QMessageBox::question(owner, Q(kMainCaption), Q(question),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

std::unique_ptr<QMessageBox> MakeSaveChangesBox(QWidget* owner, const std::string& question) {
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::Warning, Q(kMainCaption), Q(question),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
  // Notepad's words; the style would say "Discard" or "Close without Saving".
  box->button(QMessageBox::Discard)->setText(QStringLiteral("Don't Save"));
  box->setDefaultButton(QMessageBox::Save);
  box->setEscapeButton(QMessageBox::Cancel);
  return box;
}

SaveChoice QtDialogs::AskSaveChanges(QWidget* owner, const std::string& question) {
  const auto box = MakeSaveChangesBox(owner, question);
  box->exec();
  if (box->clickedButton() == box->button(QMessageBox::Save)) return SaveChoice::Save;
  if (box->clickedButton() == box->button(QMessageBox::Discard)) return SaveChoice::DontSave;
  return SaveChoice::Cancel;
}

bool DesktopMailOpener::Open(const std::string& url) {
  return QDesktopServices::openUrl(QUrl(Q(url)));
}

}  // namespace veyrant::qt
