#include "qt_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <exception>
#include <memory>
#include <utility>

#include "qt_window/about_box.h"
#include "qt_window/artwork.h"
#include "qt_window/desktop.h"
#include "qt_window/qt_text.h"
#include "shell/measures.h"

namespace veyrant::qt {

MainWindow::MainWindow(Platform& os, DialogProvider& dialogs, MailOpener& mail,
                       const PreparedReport& prepared)
    : os_(os),
      dialogs_(dialogs),
      mail_(mail),
      client_(new QWidget(this)),
      reportText_(new QPlainTextEdit(client_)),
      shell_(os, *this) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(Q(kMainCaption));
  setWindowIcon(VeyrantIcon());
  setCentralWidget(client_);
  client_->installEventFilter(this);

  reportText_->setObjectName(QStringLiteral("reportText"));
  reportText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  reportText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  reportText_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const PixelRect margin = ToPixels({kTextMargin, kTextMargin, 0, 0}, logicalDpiX(), logicalDpiY());
  reportText_->move(margin.left, margin.top);

  BuildMenus();
  reportText_->setFocus();  // keys go to the report as soon as the window is active

  // The inner area is the central widget: the window less its menu bar.
  const PixelRect inner =
      ToPixels({0, 0, kWindowClientWidth, kWindowClientHeight}, logicalDpiX(), logicalDpiY());
  const int menuHeight = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
  resize(inner.width, inner.height + menuHeight);

  // Before the window is first shown.
  if (auto report = prepared ? prepared() : std::nullopt)
    shell_.ShowReport(std::move(*report));
  else
    shell_.BuildReport();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenus() {
  for (const Menu& menu : MainMenus()) {
    QMenu* drawn = menuBar()->addMenu(Q(MenuText(menu.caption, menu.accessKey)));
    drawn->setObjectName(Q(menu.name));
    for (const MenuItem& item : menu.items) {
      QAction* action = item.caption.empty()
                            ? drawn->addSeparator()
                            : drawn->addAction(Q(MenuText(item.caption, item.accessKey)));
      action->setObjectName(Q(item.name));
      if (item.command == Command::None) continue;
      const Command command = item.command;
      connect(action, &QAction::triggered, this, [this, command] { shell_.Run(command); });
    }
  }
}

void MainWindow::ShowAbout() {
  AboutBox about(os_, mail_, windowIcon(), this);
  about.exec();
}

void MainWindow::ShowCentered() {
  const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  const QPoint centre = shownOn->availableGeometry().center();
  auto centreFrame = [&] {
    QRect frame = frameGeometry();
    frame.moveCenter(centre);
    move(frame.topLeft());
  };
  centreFrame();
  show();
  centreFrame();  // again, now that the frame around the window is known
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) ApplyResizeRule();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ApplyResizeRule() {
  // Too small (or minimised): the text box stays as it was.
  if (const auto box =
          TextBoxPixels(client_->width(), client_->height(), logicalDpiX(), logicalDpiY()))
    reportText_->setGeometry(box->left, box->top, box->width, box->height);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // While a big text goes in, the window closes right after it.
  if (!shell_.MayClose()) {
    event->ignore();
    return;
  }
  // No question asked; every other window goes too, the last one first.
  event->accept();
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it != this && (*it)->isVisible()) (*it)->close();
}

// The text box keeps lines as blocks; its text has CR LF between them, as
// a Windows text box has.
std::string MainWindow::Text() {
  std::string text;
  for (QTextBlock block = reportText_->document()->begin(); block.isValid(); block = block.next()) {
    if (block != reportText_->document()->begin()) text += "\r\n";
    text += block.text().toStdString();
  }
  return text;
}

// A big file's text goes in through LoadText.
constexpr std::size_t kAtOnce = std::size_t{1} << 20;

void MainWindow::SetText(const std::string& text) {
  // A document keeps the room a big text took: a fresh one gives it back.
  if (ownDocument_ != nullptr) {
    auto* fresh = new QTextDocument(reportText_);
    fresh->setDefaultFont(ownDocument_->defaultFont());
    fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
    reportText_->setDocument(fresh);
    delete std::exchange(ownDocument_, fresh);
  }
  reportText_->setPlainText(Q(text));
}

// A big file's blocks are made on a thread of their own, in a document of
// their own, while the window goes on drawing itself and taking the mouse
// and keys; the shell takes no command but a close meanwhile. The old text
// stays on show, read-only, until the new document replaces it; after a
// close asked for meanwhile, the new one is dropped.
bool MainWindow::LoadText(const std::string& text) {
  if (text.size() < kAtOnce) {
    SetText(text);
    return true;
  }
  const QFont font = reportText_->document()->defaultFont();
  QThread* gui = thread();
  std::unique_ptr<QTextDocument> made;
  std::exception_ptr failure;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    try {
      auto document = std::make_unique<QTextDocument>();
      document->setDefaultFont(font);
      document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
      document->setPlainText(Q(text));
      document->moveToThread(gui);
      made = std::move(document);
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QEventLoop wait;
  connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
  ShowLoading(true);
  worker->start();
  wait.exec();
  worker->wait();
  ShowLoading(false);
  if (failure) std::rethrow_exception(failure);  // the text box as it was
  if (shell_.CloseAsked()) return false;
  made->setParent(reportText_);  // goes with the text box
  reportText_->setDocument(made.get());
  delete std::exchange(ownDocument_, made.release());
  return true;
}

// What the user sees while a file goes in: the caption says so, the old
// text cannot be edited, the commands but Exit are greyed.
void MainWindow::ShowLoading(bool loading) {
  setWindowTitle(Q(loading ? kLoadingCaption : kMainCaption));
  reportText_->setReadOnly(loading);
  for (const Menu& menu : MainMenus())
    for (const MenuItem& item : menu.items)
      if (item.command != Command::Exit && item.command != Command::None)
        if (auto* action = findChild<QAction*>(Q(item.name))) action->setEnabled(!loading);
}

void MainWindow::SetBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

std::optional<std::string> MainWindow::AskSavePath(const std::string& defaultName) {
  return dialogs_.AskSavePath(this, defaultName);
}

std::optional<std::string> MainWindow::AskOpenPath() { return dialogs_.AskOpenPath(this); }

void MainWindow::ShowError(const std::string& message) { dialogs_.ShowWarning(this, message); }

bool MainWindow::AskYesNo(const std::string& question) { return dialogs_.AskYesNo(this, question); }

void MainWindow::Close() { close(); }

}  // namespace veyrant::qt
