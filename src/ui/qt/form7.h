// Form7, the About box: the shell's texts in the shell's layout, and the
// mail link.
#pragma once

#include <QDialog>

class QPushButton;

namespace veyrant {
class Platform;
}

namespace veyrant::qt {

class MailOpener;

class Form7 : public QDialog {
public:
  // Loads the box: every text is set here, read anew at each opening.
  Form7(Platform& os, MailOpener& mail, const QIcon& icon, QWidget* owner);

  // Esc presses Command1, as Enter does.
  void reject() override;

private:
  QPushButton* command1_ = nullptr;
};

}  // namespace veyrant::qt
