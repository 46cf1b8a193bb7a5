/*
 * Implements the main window as a thin layer around the shell. Menu items carry a Command, and Run
 * passes it to the shell or handles it in the window. The shell in turn reaches the text box, the
 * wait cursor and the dialogs through the UiHost methods at the end. The text box follows the size
 * of the central widget through an event filter, and closing this window closes the other visible
 * ones.
 */
#include "ui/qt/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>

#include "ui/measures.h"
#include "ui/qt/artwork.h"
#include "ui/qt/desktop.h"
#include "ui/qt/form7.h"
#include "ui/qt/qt_text.h"

namespace veyrant::qt {

Form1::Form1(Platform& os, DialogProvider& dialogs, MailOpener& mail)
    : os_(os),
      dialogs_(dialogs),
      mail_(mail),
      client_(new QWidget(this)),
      text1_(new QPlainTextEdit(client_)),
      shell_(os, *this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Q(kMainCaption));
  setWindowIcon(VeyrantIcon());
  setCentralWidget(client_);
  // Watching the central widget instead of the window gives sizes that already leave out the menu
  // bar.
  client_->installEventFilter(this);

  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Only the position is used here; the text box gets its size from ApplyResizeRule when the
  // central widget is resized.
  const PixelRect margin = ToPixels({kTextMargin, kTextMargin, 0, 0}, logicalDpiX(), logicalDpiY());
  text1_->move(margin.left, margin.top);

  BuildMenus();

  // The inner area is the central widget: the window less its menu bar.
  const PixelRect inner =
      ToPixels({0, 0, kFormClientWidth, kFormClientHeight}, logicalDpiX(), logicalDpiY());
  // A native menu bar is drawn outside the window and takes no height from it.
  const int menuHeight = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
  resize(inner.width, inner.height + menuHeight);

  // Kept last: the shell writes to the text box through this object, so the widgets have to be in
  // place.
  shell_.BuildReport();  // the Load event
}

Form1::~Form1() = default;

void Form1::BuildMenus() {
  for (const Menu& menu : MainMenus()) {
    QMenu* drawn = menuBar()->addMenu(Q(menu.caption));
    drawn->setObjectName(Q(menu.name));
    for (const MenuItem& item : menu.items) {
      QAction* action =
          item.caption.empty() ? drawn->addSeparator() : drawn->addAction(Q(item.caption));
      action->setObjectName(Q(item.name));
      // Separators and other entries without a command are left unconnected.
      if (item.command == Command::None) continue;
      // Copied so that the lambda does not hold a reference to the loop's item.
      const Command command = item.command;
      connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    }
  }
}

void Form1::Run(Command command) {
  switch (command) {
    case Command::Report:
      shell_.BuildReport();
      break;
    case Command::Open:
      shell_.OpenReport();
      break;
    case Command::Save:
      shell_.SaveReportAs();
      break;
    case Command::Exit:
      // Goes through closeEvent, just as the title bar's close button does.
      close();
      break;
    case Command::About:
      ShowAbout();
      break;
    case Command::None:
      break;
  }
}

void Form1::ShowAbout() {
  // A new box for each opening, so its texts are fresh; exec() returns once it is closed.
  Form7 about(os_, mail_, windowIcon(), this);
  about.exec();
}

void Form1::ShowCentered() {
  const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  const QPoint centre = shownOn->availableGeometry().center();
  // move() positions the frame's corner, not the inner area's, so the centring works on the
  // frame's rectangle.
  auto centreFrame = [&] {
    QRect frame = frameGeometry();
    frame.moveCenter(centre);
    move(frame.topLeft());
  };
  centreFrame();
  show();
  centreFrame();  // again, now that the frame around the window is known
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) ApplyResizeRule();
  // The event is not consumed, so the central widget still handles its own resize.
  return QMainWindow::eventFilter(watched, event);
}

void Form1::ApplyResizeRule() {
  // Too small (or minimised): the text box stays as it was.
  if (const auto box =
          TextBoxPixels(client_->width(), client_->height(), logicalDpiX(), logicalDpiY()))
    text1_->setGeometry(box->left, box->top, box->width, box->height);
}

void Form1::closeEvent(QCloseEvent* event) {
  // No question asked; every other window goes too, the last one first.
  event->accept();
  // The list includes this window, which is skipped because it is already closing; hidden windows
  // are left alone.
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it != this && (*it)->isVisible()) (*it)->close();
}

// Text1 keeps lines as blocks; its text has CR LF between them, as a
// Windows text box has.
std::string Form1::Text() {
  std::string text;
  for (QTextBlock block = text1_->document()->begin(); block.isValid(); block = block.next()) {
    // Compares blocks instead of testing for empty text, so leading blank lines survive: blocks ""
    // and "x" give CR LF and "x". No line break follows the last block.
    if (block != text1_->document()->begin()) text += "\r\n";
    text += block.text().toStdString();
  }
  return text;
}

void Form1::SetText(const std::string& text) { text1_->setPlainText(Q(text)); }

// Qt keeps override cursors on a stack, so each call with true needs one with false, or the wait
// cursor stays.
void Form1::SetBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

std::optional<std::string> Form1::AskSavePath(const std::string& defaultName) {
  return dialogs_.AskSavePath(this, defaultName);
}

std::optional<std::string> Form1::AskOpenPath() { return dialogs_.AskOpenPath(this); }

void Form1::ShowError(const std::string& message) { dialogs_.ShowWarning(this, message); }

bool Form1::AskYesNo(const std::string& question) { return dialogs_.AskYesNo(this, question); }

}  // namespace veyrant::qt
