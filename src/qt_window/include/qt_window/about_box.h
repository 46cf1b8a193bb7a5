// The About box: the shell's texts in the shell's layout, and the mail
// link.
#pragma once

#include <QDialog>

class QPushButton;

namespace veyrant {
class Platform;
}

namespace veyrant::qt {

class DialogProvider;
class MailOpener;

class AboutBox : public QDialog {
public:
  // Loads the box: every text is set here, read anew at each opening.
  // dialogs says when no mail program takes the link.
  AboutBox(Platform& os, MailOpener& mail, DialogProvider& dialogs, const QIcon& icon,
           QWidget* owner);

  // Esc presses the OK button, as Enter does.
  void reject() override;

private:
  QPushButton* okButton_ = nullptr;
};

}  // namespace veyrant::qt
