#include "qt_window/desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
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

std::optional<std::string> QtDialogs::AskOpenPath(QWidget* owner) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  SetFilter(dialog);
  return Run(dialog);
}

void QtDialogs::ShowWarning(QWidget* owner, const std::string& message) {
  QMessageBox::warning(owner, Q(kMainCaption), Q(message));
}

bool QtDialogs::AskYesNo(QWidget* owner, const std::string& question) {
  return QMessageBox::question(owner, Q(kMainCaption), Q(question),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void DesktopMailOpener::Open(const std::string& url) {
  // No mail handler: nothing happens, as the link promises nothing more.
  QDesktopServices::openUrl(QUrl(Q(url)));
}

}  // namespace veyrant::qt
