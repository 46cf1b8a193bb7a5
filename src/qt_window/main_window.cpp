#include "qt_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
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
                       const PreparedReport& prepared, bool details)
    : os_(os),
      dialogs_(dialogs),
      mail_(mail),
      client_(new QWidget(this)),
      reportText_(new QPlainTextEdit(client_)),
      shell_(os, *this, details) {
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
  reportText_->setAccessibleName(Q(kReportTextName));
  // What the window puts in is no edit; anything else that changes the text is.
  connect(reportText_, &QPlainTextEdit::textChanged, this, [this] {
    if (!settingText_ && reportText_->document()->isModified()) shell_.TextEdited();
  });
  // A file dropped on the text box opens; on its margin too.
  reportText_->viewport()->installEventFilter(this);
  dropped_.setSingleShot(true);
  connect(&dropped_, &QTimer::timeout, this, [this] { shell_.OpenFile(droppedFile_); });
  client_->setAcceptDrops(true);
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    const bool mayAsk = shell_.Edited() && manager.allowsInteraction();
    const bool mayEnd = SessionMayEnd(mayAsk);
    if (mayAsk) manager.release();
    if (!mayEnd) manager.cancel();
  });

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
      if (item.checkable) {
        action->setCheckable(true);
        action->setChecked(shell_.Checked(item.command));
      }
      if (const std::string keys = ShortcutText(item.shortcut); !keys.empty())
        action->setShortcut(QKeySequence(Q(keys)));
      const Command command = item.command;
      connect(action, &QAction::triggered, this, [this, command] { shell_.Run(command); });
    }
  }
}

void MainWindow::ShowAbout() {
  AboutBox about(os_, mail_, dialogs_, windowIcon(), this);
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

std::optional<std::string> MainWindow::DroppedFile(const QEvent* event) {
  const QMimeData* data = static_cast<const QDropEvent*>(event)->mimeData();
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile().toStdString();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) ApplyResizeRule();
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    // A file, not its name as text in the report.
    if (const auto file = DroppedFile(event)) {
      auto* drop = static_cast<QDropEvent*>(event);
      drop->acceptProposedAction();
      // Once the drop is over: the question and the load must not hold it.
      if (type == QEvent::Drop) {
        droppedFile_ = *file;
        dropped_.start(0);
      }
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::SessionMayEnd(bool mayAsk) {
  // Not allowed to ask, the window cannot keep the session from ending.
  return !mayAsk || shell_.MayEndSession();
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

// A big file's text goes in through LoadText, in pieces of kPiece.
constexpr std::size_t kAtOnce = std::size_t{1} << 20;
constexpr std::size_t kPiece = std::size_t{1} << 20;

void MainWindow::SetText(const std::string& text) {
  settingText_ = true;
  // A document keeps the room a big text took: a fresh one gives it back.
  if (ownDocument_ != nullptr) {
    auto* fresh = new QTextDocument(reportText_);
    fresh->setDefaultFont(ownDocument_->defaultFont());
    fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
    reportText_->setDocument(fresh);
    delete std::exchange(ownDocument_, fresh);
  }
  reportText_->setPlainText(Q(text));
  reportText_->document()->setModified(false);
  settingText_ = false;
}

void MainWindow::WaitAside(const std::function<void()>& work, int signsAfterMs,
                           const std::function<void()>& whileWaiting) {
  std::exception_ptr failure;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QEventLoop wait;
  connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
  // A small file is in before anyone could read the signs.
  QTimer signs;
  signs.setSingleShot(true);
  connect(&signs, &QTimer::timeout, this, [this] { ShowLoading(true); });
  QTimer tick;
  if (whileWaiting) connect(&tick, &QTimer::timeout, this, whileWaiting);
  if (signsAfterMs == 0) ShowLoading(true);
  worker->start();
  if (signsAfterMs > 0) signs.start(signsAfterMs);
  tick.start(50);
  wait.exec();
  worker->wait();
  if (failure) std::rethrow_exception(failure);
}

// The file is read and checked while the window goes on drawing itself.
void MainWindow::RunAside(const std::function<void()>& work) {
  try {
    WaitAside(work, 200);
  } catch (...) {
    if (loadingShown_) ShowLoading(false);
    throw;
  }
  if (loadingShown_) ShowLoading(false);
}

// A big file's blocks are made on a thread of their own, in a document of
// their own and a piece at a time, while the window goes on drawing itself
// and taking the mouse and keys; the shell takes no command but a close
// meanwhile. The old text stays on show, read-only, until the new document
// replaces it, and the caption says how much is in; a close asked for
// meanwhile stops the thread at the end of its piece.
bool MainWindow::LoadText(const std::string& text) {
  if (text.size() < kAtOnce) {
    SetText(text);
    return true;
  }
  const QFont font = reportText_->document()->defaultFont();
  QThread* gui = thread();
  std::unique_ptr<QTextDocument> made;
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  const auto build = [&] {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setUndoRedoEnabled(false);
    QTextCursor end(document.get());
    for (std::size_t at = 0; at < text.size() && !stop;) {
      const std::size_t next = PieceEnd(text, at, kPiece);
      end.insertText(Q(std::string_view(text).substr(at, next - at)));
      done = at = next;
    }
    if (stop) return;
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    document->moveToThread(gui);
    made = std::move(document);
  };
  try {
    WaitAside(build, 0, [&] {
      if (shell_.CloseAsked()) stop = true;
      const double part = static_cast<double>(done) / static_cast<double>(text.size());
      setWindowTitle(Q(LoadingCaption(static_cast<int>(100 * part))));
    });
  } catch (...) {
    ShowLoading(false);  // the text box as it was
    throw;
  }
  if (!made) {
    ShowLoading(false);
    return false;
  }
  made->setParent(reportText_);  // goes with the text box
  settingText_ = true;
  reportText_->setDocument(made.get());
  settingText_ = false;
  delete std::exchange(ownDocument_, made.release());
  ShowLoading(false);  // with the new text, not before it
  return true;
}

// What the user sees while a file goes in: the caption says so, the old
// text cannot be edited, the commands but Exit are greyed.
void MainWindow::ShowLoading(bool loading) {
  loadingShown_ = loading;
  setWindowTitle(Q(loading ? std::string(kLoadingCaption) : shell_.Caption()));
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

SaveChoice MainWindow::AskSaveChanges(const std::string& question) {
  return dialogs_.AskSaveChanges(this, question);
}

void MainWindow::SetCaption(const std::string& caption) {
  if (!loadingShown_) setWindowTitle(Q(caption));
}

void MainWindow::SetChecked(Command command, bool checked) {
  for (const Menu& menu : MainMenus())
    for (const MenuItem& item : menu.items)
      if (item.command == command)
        if (auto* action = findChild<QAction*>(Q(item.name))) action->setChecked(checked);
}

void MainWindow::Close() { close(); }

}  // namespace veyrant::qt
