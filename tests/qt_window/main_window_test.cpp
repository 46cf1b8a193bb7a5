// The main window as drawn and wired: menus, the report, the Resize rule,
// the file commands through the menus with real files, and the end.
#include <sys/fsuid.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <vector>

#include "qt_fixture.h"
#include "qt_window/desktop.h"
#include "qt_window/qt_text.h"
#include "rules/application.h"
#include "run/sections.h"

namespace veyrant::qt::testing {
namespace {

std::string HostName() {
  std::array<char, 256> name{};
  ::gethostname(name.data(), name.size() - 1);
  return name.data();
}

TEST_F(RealWindow, MenusAsDrawn) {
  const QList<QAction*> drawn = form.menuBar()->actions();
  ASSERT_EQ(static_cast<std::size_t>(drawn.size()), MainMenus().size());
  for (std::size_t i = 0; i < MainMenus().size(); ++i) {
    const Menu& menu = MainMenus()[i];
    QMenu* popup = drawn[static_cast<qsizetype>(i)]->menu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), Q(MenuText(menu.caption, menu.accessKey)));
    EXPECT_EQ(popup->objectName(), Q(menu.name));
    const QList<QAction*> items = popup->actions();
    ASSERT_EQ(static_cast<std::size_t>(items.size()), menu.items.size()) << menu.name;
    for (std::size_t j = 0; j < menu.items.size(); ++j) {
      const QAction* item = items[static_cast<qsizetype>(j)];
      EXPECT_EQ(item->objectName(), Q(menu.items[j].name));
      EXPECT_EQ(item->isSeparator(), menu.items[j].caption.empty()) << menu.items[j].name;
      EXPECT_EQ(item->text(), Q(MenuText(menu.items[j].caption, menu.items[j].accessKey)));
      EXPECT_EQ(item->isCheckable(), menu.items[j].checkable) << menu.items[j].name;
      EXPECT_EQ(item->isChecked(), form.Shell().Checked(menu.items[j].command))
          << menu.items[j].name;
    }
  }
}

// The keys go to the report at once, and every caption has its access key.
TEST_F(RealWindow, ReportTextHasTheFocusAndCaptionsTheirAccessKeys) {
  form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(QApplication::focusWidget(), &ReportText(form));
  QStringList shown;
  for (QAction* bar : form.menuBar()->actions()) {
    shown << bar->text();
    for (QAction* item : bar->menu()->actions())
      if (!item->isSeparator()) shown << item->text();
  }
  EXPECT_EQ(shown, (QStringList{"&File", "&Veyrant", "&Details", "&Open...", "&Save...",
                                "Save for S&haring...", "E&xit", "&Help", "&About"}));
}

// The keys people press: the menus' shortcuts, shown beside their items,
// and the text box's own keys left to it.
TEST_F(RealWindow, TheUsualKeysReachTheirCommandsAndTheTextBoxKeepsItsOwn) {
  form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QPlainTextEdit& box = ReportText(form);
  struct Case {
    const char* item;
    QKeySequence keys;
  };
  const Case shortcuts[] = {{"MnuFileVeyrant", QKeySequence(Qt::Key_F5)},
                            {"MnuFileOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
                            {"MnuFileSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
                            {"MnuFileExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                            {"MnuHelpAbout", QKeySequence(Qt::Key_F1)}};
  for (const Case& c : shortcuts)
    EXPECT_EQ(form.findChild<QAction*>(QString::fromLatin1(c.item))->shortcut(), c.keys) << c.item;

  QTest::keyClick(&box, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(&box, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dialogs.asked, 2) << "Ctrl+O and Ctrl+S: the Open and the Save dialog";
  bool aboutShown = false;
  QTimer::singleShot(0, [&] {
    if (auto* about = QApplication::activeModalWidget()) {
      aboutShown = about->objectName() == "AboutBox";
      about->close();
    }
  });
  QTest::keyClick(&box, Qt::Key_F1);
  EXPECT_TRUE(aboutShown) << "F1: the About box";
  QApplication::setActiveWindow(&form);  // the offscreen platform gives it back to no one
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  // The text box's own: select all, type over it, undo.
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&box, "xy");
  EXPECT_EQ(box.toPlainText(), "xy");
  QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(box.toPlainText().startsWith("[General]")) << "Ctrl+Z undid the typing";
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&box, "note");
  QTest::keyClick(&box, Qt::Key_F5);  // asks: Cancel
  EXPECT_EQ(box.toPlainText(), "note");
  dialogs.saveChoices = {SaveChoice::DontSave};
  QTest::keyClick(&box, Qt::Key_F5);
  EXPECT_TRUE(box.toPlainText().startsWith("[General]")) << "F5: the report anew";
  QTest::keyClick(&box, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(form.isVisible()) << "Ctrl+Q: Exit";
  EXPECT_EQ(dialogs.saveQuestions.size(), 2u) << "the report had no edits at Ctrl+Q";
}

// The details' headers as the text box shows them, a line each.
std::vector<QString> DetailsHeadersIn(const QString& text) {
  std::vector<QString> found;
  for (const Section& section : ReportSections())
    if (!InPlainReport(section) && text.contains("\n[" + Q(section.name) + "]\n"))
      found.push_back(Q(section.name));
  return found;
}

// File > Details from the keyboard, Alt+F then D: its check mark, and the
// report anew with the details' sections or without them. After Cancel at
// the edit question the mark is the shell's, not where the key left it.
TEST_F(RealWindow, DetailsFromTheKeyboardChecksAndBuildsTheReport) {
  std::size_t details = 0;
  for (const Section& section : ReportSections()) details += InPlainReport(section) ? 0U : 1U;
  ASSERT_GT(details, 0u);
  form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QPlainTextEdit& box = ReportText(form);
  auto* item = form.findChild<QAction*>(QStringLiteral("MnuFileDetails"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isChecked()) << "off at start";
  EXPECT_TRUE(DetailsHeadersIn(box.toPlainText()).empty());
  const auto altFThenD = [&] {
    QTest::keyClick(&box, Qt::Key_F, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr) << "Alt+F opens File";
    EXPECT_EQ(menu->objectName(), "MnuFile");
    QTest::keyClick(menu, Qt::Key_D);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "D chose its item";
  };

  altFThenD();
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(DetailsHeadersIn(box.toPlainText()).size(), details) << box.toPlainText().toStdString();
  EXPECT_TRUE(box.toPlainText().startsWith("[General]\n"));
  EXPECT_EQ(form.windowTitle(), "Veyrant");

  box.selectAll();
  QTest::keyClicks(&box, "note");
  altFThenD();  // Cancel
  EXPECT_EQ(dialogs.saveQuestions,
            std::vector<std::string>{"Do you want to save changes to the report?"});
  EXPECT_TRUE(item->isChecked()) << "Cancel: the mark as it was";
  EXPECT_EQ(box.toPlainText(), "note");
  dialogs.saveChoices = {SaveChoice::DontSave};
  altFThenD();
  EXPECT_FALSE(item->isChecked());
  EXPECT_TRUE(box.toPlainText().startsWith("[General]\n"));
  EXPECT_TRUE(DetailsHeadersIn(box.toPlainText()).empty()) << box.toPlainText().toStdString();
  EXPECT_EQ(form.windowTitle(), "Veyrant");
}

// Started with --details: checked, and the report it builds has them.
TEST_F(FakeWindow, StartedWithTheDetailsChecked) {
  MainWindow window(os, dialogs, mail, {}, true);
  EXPECT_TRUE(window.findChild<QAction*>(QStringLiteral("MnuFileDetails"))->isChecked());
  EXPECT_FALSE(DetailsHeadersIn(ReportText(window).toPlainText()).empty());
}

// Edits are never lost unasked: typing marks the caption, and Exit, the
// close button, the report and Open ask once, as Notepad does.
TEST_F(RealWindow, EditsAreNeverLostUnasked) {
  struct Case {
    std::function<void(MainWindow&)> command;
    SaveChoice choice;
    bool savedFirst;
    std::function<bool(MainWindow&)> done;  // the command went on
    const char* why;
  };
  const auto closed = [](MainWindow& w) { return !w.isVisible(); };
  const auto report = [](MainWindow& w) {
    return ReportText(w).toPlainText().startsWith("[General]");
  };
  const Case cases[] = {
      {[](MainWindow& w) { Trigger(w, "MnuFileExit"); }, SaveChoice::Cancel, false, closed,
       "Exit, Cancel: the window stays"},
      {[](MainWindow& w) { w.close(); }, SaveChoice::DontSave, false, closed,
       "the close button, Don't Save: closed"},
      {[](MainWindow& w) { w.close(); }, SaveChoice::Save, true, closed,
       "the close button, Save: saved, then closed"},
      {[](MainWindow& w) { Trigger(w, "MnuFileVeyrant"); }, SaveChoice::DontSave, false, report,
       "the report, Don't Save"},
      {[](MainWindow& w) { Trigger(w, "MnuFileVeyrant"); }, SaveChoice::Cancel, false, report,
       "the report, Cancel: the note stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MainWindow window(*os, dialogs, mail);
    window.ShowCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Veyrant");
    ReportText(window).selectAll();
    QTest::keyClicks(&ReportText(window), "note");
    EXPECT_EQ(window.windowTitle(), "*Veyrant");
    dialogs.saveQuestions.clear();
    dialogs.saveChoices = {c.choice};
    dialogs.answers = {In("note")};
    c.command(window);
    EXPECT_EQ(dialogs.saveQuestions,
              std::vector<std::string>{"Do you want to save changes to the report?"});
    EXPECT_EQ(c.done(window), c.choice != SaveChoice::Cancel);
    EXPECT_EQ(std::filesystem::exists(In("note.txt")), c.savedFirst);
    if (c.choice == SaveChoice::Cancel) {
      EXPECT_EQ(ReportText(window).toPlainText(), "note");
      EXPECT_EQ(window.windowTitle(), "*Veyrant");
    }
    std::filesystem::remove(In("note.txt"));
    dialogs.saveChoices = {SaveChoice::DontSave};
    window.close();
  }
}

// The question as shown: Notepad's three buttons, Save the default.
TEST_F(WindowTest, TheQuestionHasSaveDontSaveAndCancel) {
  const auto box = MakeSaveChangesBox(nullptr, "Do you want to save changes to the report?");
  QStringList buttons;
  for (QAbstractButton* button : box->buttons()) buttons << button->text();
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Cancel", "Don't Save", "Save"}));
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Save));
  EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
}

// Open offers every file, not only the .txt ones.
TEST_F(WindowTest, OpenOffersTextFilesAndAllFiles) {
  WriteBytes(In("notes.log"), "a log");
  const auto dialog = MakeOpenDialog(nullptr);
  EXPECT_EQ(dialog->nameFilters(), (QStringList{"Text files (*.txt)", "All files (*)"}));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setDirectory(Q(folder.string()));
  dialog->selectNameFilter(QStringLiteral("All files (*)"));
  dialog->selectFile(QStringLiteral("notes.log"));
  EXPECT_EQ(dialog->selectedFiles(), QStringList{Q(In("notes.log"))});
}

// A file dropped on the text box opens as Open opens it, after the edit
// question; a dropped text is still the text box's own business.
TEST_F(RealWindow, ADroppedFileOpensAfterTheEditQuestion) {
  form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  WriteBytes(In("dropped.log"), "dropped\r\n");
  QWidget* viewport = ReportText(form).viewport();
  const auto drop = [&](const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "a file is welcome";
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    QTest::qWait(0);
    QCoreApplication::processEvents();
  };
  ReportText(form).selectAll();
  QTest::keyClicks(&ReportText(form), "note");
  drop(Q(In("dropped.log")));  // asked: Cancel
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.saveQuestions.size() == 1; }));
  EXPECT_EQ(ReportText(form).toPlainText(), "note");
  dialogs.saveChoices = {SaveChoice::DontSave};
  drop(Q(In("dropped.log")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReportText(form).toPlainText() == "dropped\n"; }));
  EXPECT_EQ(form.Shell().CurrentFile(), In("dropped.log"));
  EXPECT_EQ(form.windowTitle(), "Veyrant");
  drop(Q(In("missing.txt")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.warnings.size() == 1; }));
  EXPECT_NE(dialogs.warnings[0].find(In("missing.txt")), std::string::npos) << "Open's checks";
  EXPECT_EQ(ReportText(form).toPlainText(), "dropped\n");
}

// The desktop session ends: the same question when the text box holds
// edits, none when the session manager lets the window ask nothing.
TEST_F(RealWindow, TheSessionsEndAsksAboutEdits) {
  EXPECT_TRUE(form.SessionMayEnd(true)) << "no edits";
  ReportText(form).selectAll();
  QTest::keyClicks(&ReportText(form), "note");
  EXPECT_FALSE(form.SessionMayEnd(true)) << "Cancel keeps the session";
  EXPECT_TRUE(form.SessionMayEnd(false)) << "not allowed to ask";
  dialogs.saveChoices = {SaveChoice::DontSave};
  EXPECT_TRUE(form.SessionMayEnd(true));
  EXPECT_EQ(dialogs.saveQuestions.size(), 2u);
}

// Save for Sharing writes the text box with the report's names hidden, and
// leaves the text box and the current file as they were.
TEST_F(RealWindow, SaveForSharingHidesTheNames) {
  QTest::keyClicks(&ReportText(form), "Call " + QString::fromStdString(HostName()));
  QTest::keyClick(&ReportText(form), Qt::Key_Return);
  dialogs.answers = {In("shared")};
  Trigger(form, "MnuFileSaveShared");
  EXPECT_EQ(dialogs.offeredNames.back(), HostName() + "-shared.txt");
  const std::string shared = ReadBytes(In("shared.txt"));
  EXPECT_TRUE(shared.starts_with("Call <computer>\r\n[General]\r\n")) << shared.substr(0, 80);
  EXPECT_EQ(shared.find(HostName()), std::string::npos);
  EXPECT_EQ(form.Shell().CurrentFile(), "");
  EXPECT_EQ(form.windowTitle(), "*Veyrant") << "the edits are not saved by it";
}

TEST_F(FakeWindow, ReportIsInTheTextBoxBeforeTheFirstShowAndBuiltBusy) {
  bool busy = false;
  os.answer.GetComputerNameA = [&](std::span<char> buffer, uint32_t&) {
    busy = QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    return veyrant::testing::Writes("WS01")(buffer);
  };
  MainWindow form(os, dialogs, mail);
  EXPECT_FALSE(form.isVisible());
  const QString text = ReportText(form).toPlainText();
  EXPECT_TRUE(
      text.startsWith(Q("[General]\nApplication = Veyrant, Version " + VersionNumber() + "\n")))
      << text.left(80).toStdString();
  EXPECT_TRUE(text.contains("\nComputer Name = WS01\n"));
  EXPECT_TRUE(busy) << "hourglass while the report is built";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "and the normal pointer after it";
}

TEST_F(RealWindow, ReportCommandReplacesAnOpenedFile) {
  WriteBytes(In("a.log"), "mine\r\n");
  dialogs.answers = {In("a.log")};
  Trigger(form, "MnuFileOpen");
  EXPECT_EQ(ReportText(form).toPlainText(), "mine\n");
  EXPECT_EQ(form.Shell().CurrentFile(), In("a.log"));

  Trigger(form, "MnuFileVeyrant");
  const QString text = ReportText(form).toPlainText();
  EXPECT_TRUE(text.startsWith("[General]\n"));
  EXPECT_TRUE(text.contains(Q("\nComputer Name = " + HostName() + "\n")));
  EXPECT_EQ(form.Shell().CurrentFile(), "");
}

TEST_F(RealWindow, ResizeRuleAsDrawn) {
  // Offscreen screens have 96 dots per inch: 15 twips a pixel, a 4-pixel margin.
  ASSERT_EQ(form.logicalDpiX(), 96);
  QWidget& client = *form.centralWidget();
  QPlainTextEdit& reportText = ReportText(form);

  form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(client.size(), QSize(510, 299)) << "7650 by 4485 twips";
  EXPECT_EQ(reportText.geometry(), QRect(4, 4, 502, 291));
  const QRect screen = form.screen()->availableGeometry();
  EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 1) << "centred";

  form.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry() == screen; }));
  EXPECT_EQ(reportText.geometry(), QRect(4, 4, client.width() - 8, client.height() - 8));

  form.showNormal();
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.width() == 510; }));
  form.resize(form.width(), form.height() - client.height() + 6);
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.height() == 6; }));
  EXPECT_EQ(reportText.geometry(), QRect(4, 4, 502, 291))
      << "no room: the text box stays as it was";
}

TEST_F(RealWindow, DefaultNamesThroughTheMenus) {
  Trigger(form, "MnuFileSave");  // cancelled
  EXPECT_EQ(dialogs.offeredNames.back(), HostName() + ".txt");

  dialogs.answers = {In("ws01")};
  Trigger(form, "MnuFileSave");
  EXPECT_TRUE(std::filesystem::exists(In("ws01.txt")));
  Trigger(form, "MnuFileSave");
  EXPECT_EQ(dialogs.offeredNames.back(), In("ws01.txt"));

  WriteBytes(In("a.log"), "note");
  dialogs.answers = {In("a.log")};
  Trigger(form, "MnuFileOpen");
  Trigger(form, "MnuFileSave");
  EXPECT_EQ(dialogs.offeredNames.back(), In("a.log"));

  Trigger(form, "MnuFileVeyrant");
  Trigger(form, "MnuFileSave");
  EXPECT_EQ(dialogs.offeredNames.back(), HostName() + ".txt");
}

// Qt's own dialog, before it is shown: the name proposed is the name
// given, whatever its extension.
TEST_F(WindowTest, SaveDialogProposesTheGivenNameAsItIs) {
  struct Case {
    std::string name;
    const char* why;
  };
  const Case cases[] = {
      {In("notes.log"), "after Open of notes.log: notes.log, not notes.txt"},
      {In("ws01.txt"), "a report saved before"},
      {In("report"), "no extension at all"},
  };
  for (const auto& test : cases) {
    WriteBytes(test.name, "old");
    const auto dialog = MakeSaveDialog(nullptr, test.name);
    const QStringList selected = dialog->selectedFiles();
    ASSERT_FALSE(selected.isEmpty()) << test.why;
    EXPECT_EQ(selected.first().toStdString(), test.name) << test.why;
  }
}

// The dialog asked about "report"; the window writes "report.txt", so it
// asks about that itself.
TEST_F(RealWindow, SaveAsksBeforeReplacingTheTxtItAdded) {
  WriteBytes(In("report.txt"), "old");
  dialogs.answers = {In("report")};
  dialogs.yesNo = {false};
  Trigger(form, "MnuFileSave");
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0],
            In("report.txt") + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(dialogs.offeredNames.back(), In("report.txt")) << "No: the dialog again, with it";
  EXPECT_EQ(ReadBytes(In("report.txt")), "old") << "No keeps the file";
  EXPECT_EQ(form.Shell().CurrentFile(), "");

  dialogs.answers = {In("report")};
  dialogs.yesNo = {true};
  Trigger(form, "MnuFileSave");
  EXPECT_TRUE(ReadBytes(In("report.txt")).starts_with("[General]\r\n"));
  EXPECT_EQ(form.Shell().CurrentFile(), In("report.txt"));

  dialogs.answers = {In("report.txt"), In("fresh")};
  Trigger(form, "MnuFileSave");
  Trigger(form, "MnuFileSave");
  EXPECT_EQ(dialogs.questions.size(), 2u) << "the typed name, or a new file: no second question";
  EXPECT_TRUE(std::filesystem::exists(In("fresh.txt")));
}

// A big file goes in while the window goes on handling its events (it
// draws, a timer ticks), arrives whole, and is saved back as it was.
TEST_F(RealWindow, BigOpenKeepsTheWindowRunningAndArrivesWhole) {
  std::string bytes;
  const std::string line = "Physical Memory Total = 24 102 Mb \xD0\x9F\r\n";
  while (bytes.size() < (std::size_t{24} << 20)) bytes += line;
  bytes += "last line";
  WriteBytes(In("big.txt"), bytes);
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(1);
  dialogs.answers = {In("big.txt")};
  Trigger(form, "MnuFileOpen");
  tick.stop();
  EXPECT_GT(ticks, 0) << "the event loop ran while the text went in";
  EXPECT_TRUE(dialogs.warnings.empty());
  EXPECT_EQ(ReportText(form).document()->blockCount(),
            static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  EXPECT_EQ(form.Shell().CurrentFile(), In("big.txt"));
  dialogs.answers = {In("big.txt")};
  Trigger(form, "MnuFileSave");
  EXPECT_TRUE(ReadBytes(In("big.txt")) == bytes) << "saved back whole, as it was";

  Trigger(form, "MnuFileVeyrant");  // and a report after it
  EXPECT_TRUE(ReportText(form).toPlainText().startsWith("[General]\n"));
}

TEST_F(FakeWindow, ComputerTxtWhileNoNameWasFound) {
  os.answer.GetComputerNameA = veyrant::testing::Raises();
  MainWindow form(os, dialogs, mail);
  Trigger(form, "MnuFileSave");
  EXPECT_EQ(dialogs.offeredNames.back(), "Computer.txt");
}

TEST_F(RealWindow, BytesOnDiskFromWhatWasTyped) {
  form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QPlainTextEdit& reportText = ReportText(form);
  reportText.selectAll();
  QTest::keyClick(&reportText, Qt::Key_Delete);
  QTest::keyClicks(&reportText, "abc");

  dialogs.answers = {In("abc.txt")};
  Trigger(form, "MnuFileSave");
  EXPECT_EQ(ReadBytes(In("abc.txt")), "abc\r\n");

  dialogs.answers = {In("abc.txt")};
  Trigger(form, "MnuFileOpen");
  EXPECT_EQ(reportText.toPlainText(), "abc\n") << "the CR LF shows as a line break";
  dialogs.answers = {In("abc.txt")};
  Trigger(form, "MnuFileSave");
  EXPECT_EQ(ReadBytes(In("abc.txt")), "abc\r\n") << "the opened file as it was";
  EXPECT_TRUE(dialogs.warnings.empty());
}

// Qt's text box keeps lines as blocks, whatever ended them; the file's own
// line ends go back with Save, and a line typed in takes them too.
TEST_F(RealWindow, OpenThenSaveKeepsTheFilesLineEnds) {
  struct Case {
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"abc\r\ndef\r\n", "CR LF"},
      {"abc\ndef\n", "LF"},
      {"abc\rdef", "CR, no closing line end"},
      {"a\r\nb\nc\rd\r\r\n", "mixed"},
      {"para\xE2\x80\xA9graph\xEF\xB7\x90\n", "characters Qt takes for line ends"},
      {std::string("\xFF\xFE"
                   "a\0\n\0b\0",
                   8),
       "UTF-16 with LF"},
  };
  for (const auto& c : cases) {
    WriteBytes(In("f.txt"), c.bytes);
    dialogs.answers = {In("f.txt"), In("f.txt")};
    Trigger(form, "MnuFileOpen");
    ASSERT_TRUE(dialogs.warnings.empty()) << c.why << ": " << dialogs.warnings[0];
    Trigger(form, "MnuFileSave");
    EXPECT_EQ(ReadBytes(In("f.txt")), c.bytes) << c.why;
  }

  form.ShowCentered();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  WriteBytes(In("lf.txt"), "one\ntwo\n");
  dialogs.answers = {In("lf.txt"), In("lf.txt")};
  Trigger(form, "MnuFileOpen");
  QPlainTextEdit& reportText = ReportText(form);
  reportText.moveCursor(QTextCursor::End);
  QTest::keyClicks(&reportText, "three");
  QTest::keyClick(&reportText, Qt::Key_Return);
  EXPECT_TRUE(form.Shell().Edited());
  Trigger(form, "MnuFileSave");
  EXPECT_EQ(ReadBytes(In("lf.txt")), "one\ntwo\nthree\n");
}

// Root may write into any folder; with its file-system user set to nobody
// it may not, as any user could not. Only this thread is affected.
class WithoutRootsPowers {
public:
  WithoutRootsPowers() {
    if (::geteuid() == 0) ::setfsuid(kNobody);
  }
  WithoutRootsPowers(const WithoutRootsPowers&) = delete;
  WithoutRootsPowers& operator=(const WithoutRootsPowers&) = delete;
  ~WithoutRootsPowers() {
    if (::geteuid() == 0) ::setfsuid(0);
  }

private:
  static constexpr uid_t kNobody = 65534;
};

TEST_F(RealWindow, FailedSavesKeepTheOldFileAndTheWindow) {
  struct Case {
    const char* why;
    bool readOnlyFolder;
  };
  const Case cases[] = {
      {"read-only folder: no temporary file beside the old one", true},
      {"read-only file: kept as its attribute asks, for root too", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto sub = folder / (c.readOnlyFolder ? "ro-folder" : "ro-file");
    std::filesystem::create_directories(sub);
    const std::string file = (sub / "r.txt").string();
    WriteBytes(file, "old report");
    dialogs.answers = {file};
    Trigger(form, "MnuFileOpen");
    ReportText(form).setPlainText("edited");
    dialogs.warnings.clear();

    if (c.readOnlyFolder)
      std::filesystem::permissions(sub,
                                   std::filesystem::perms::owner_write |
                                       std::filesystem::perms::group_write |
                                       std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
    else
      std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    {
      WithoutRootsPowers asAnyUser;
      dialogs.answers = {file};
      Trigger(form, "MnuFileSave");
    }
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_NE(dialogs.warnings[0].find(file), std::string::npos) << dialogs.warnings[0];
    EXPECT_NE(dialogs.warnings[0].find("Permission denied"), std::string::npos);
    EXPECT_FALSE(dialogs.busyDuringWarning);
    EXPECT_EQ(ReadBytes(file), "old report");
    EXPECT_EQ(form.Shell().CurrentFile(), file);
    EXPECT_EQ(ReportText(form).toPlainText(), "edited");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    std::filesystem::permissions(sub, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    dialogs.answers = {In("elsewhere.txt")};
    Trigger(form, "MnuFileSave");
    EXPECT_EQ(ReadBytes(In("elsewhere.txt")), "edited")
        << "the window goes on working; an opened file's text gets no CR LF added";
  }
}

// Runs check at the first turn of the event loop at which the caption says
// the window is loading with a figure, as the user sees it.
void WhenLoadingShowsAFigure(MainWindow& form, const std::function<void()>& check) {
  auto* poll = new QTimer(&form);
  QObject::connect(poll, &QTimer::timeout, [&form, check, poll] {
    if (!form.windowTitle().startsWith(Q(kLoadingCaption) + " ")) return;
    poll->stop();
    poll->deleteLater();
    check();
  });
  poll->start(1);
}

// While a big file goes in, the window takes the mouse and keys, says how
// much is in, greys and refuses the commands that would save or replace
// the text, and Exit or the close button stops the load at once and
// closes it: the file never came in whole, so it does not become the
// current one.
TEST_F(RealWindow, ExitOrCloseDuringABigOpenStopsTheLoadAndCloses) {
  std::string bytes;
  const std::string line = "Physical Memory Total = 24 102 Mb\r\n";
  while (bytes.size() < (std::size_t{24} << 20)) bytes += line;
  WriteBytes(In("big.txt"), bytes);
  for (const bool viaMenu : {true, false}) {
    SCOPED_TRACE(viaMenu ? "File > Exit" : "the close button");
    MainWindow window(*os, dialogs, mail);
    window.ShowCentered();
    const QString report = ReportText(window).toPlainText();
    bool saveGreyed = false;
    bool readOnly = false;
    QStringList captions;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (captions.isEmpty() || captions.back() != window.windowTitle())
        captions << window.windowTitle();
    });
    watch.start(1);
    WhenLoadingShowsAFigure(window, [&] {
      saveGreyed = !window.findChild<QAction*>(QStringLiteral("MnuFileSave"))->isEnabled();
      readOnly = ReportText(window).isReadOnly();
      window.Shell().Run(Command::Save);  // refused, not kept for later
      window.Shell().Run(Command::Report);
      if (viaMenu)
        Trigger(window, "MnuFileExit");
      else
        window.close();
      EXPECT_TRUE(window.isVisible()) << "open until the load stops";
    });
    dialogs.answers = {In("big.txt")};
    Trigger(window, "MnuFileOpen");
    watch.stop();
    ASSERT_FALSE(captions.filter(Q(kLoadingCaption)).isEmpty()) << "the caption said so";
    EXPECT_TRUE(captions.filter(QStringLiteral("100%")).isEmpty())
        << "stopped before the whole file was in: " << captions.join(", ").toStdString();
    EXPECT_TRUE(saveGreyed);
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(window.isVisible()) << "closed once the load stopped";
    EXPECT_EQ(dialogs.asked, 1) << "the Open dialog only";
    EXPECT_EQ(ReportText(window).toPlainText(), report) << "the text box as it was";
    EXPECT_EQ(window.Shell().CurrentFile(), "");
    EXPECT_EQ(ReadBytes(In("big.txt")), bytes);
    EXPECT_EQ(window.windowTitle(), Q(kMainCaption));
    dialogs.asked = 0;
  }
}

// One text at a time: while the caption says the file is loading, the old
// text is on show; once the new text is on show, the caption says so no more.
TEST_F(RealWindow, ABigOpenShowsTheOldTextUntilTheNewOneAndItsCaption) {
  std::string bytes = "new text\r\n";
  while (bytes.size() < (std::size_t{16} << 20)) bytes += "Physical Memory Total = 24 102 Mb\r\n";
  WriteBytes(In("big.txt"), bytes);
  form.ShowCentered();
  int loadingTurns = 0;
  int mixedTurns = 0;  // the new text under the loading caption
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const bool loading = form.windowTitle().startsWith(Q(kLoadingCaption));
    const bool newText = ReportText(form).document()->firstBlock().text() == "new text";
    loadingTurns += loading ? 1 : 0;
    mixedTurns += loading && newText ? 1 : 0;
  });
  watch.start(0);
  dialogs.answers = {In("big.txt")};
  Trigger(form, "MnuFileOpen");
  QCoreApplication::processEvents();
  watch.stop();
  EXPECT_GT(loadingTurns, 0);
  EXPECT_EQ(mixedTurns, 0);
  EXPECT_EQ(form.windowTitle(), "Veyrant");
  EXPECT_EQ(ReportText(form).document()->firstBlock().text(), "new text");
}

// A big file is read and checked off the window's thread: the window goes
// on handling its events while the read is held up.
TEST_F(FakeWindow, TheReadOfAFileLeavesTheWindowAnswering) {
  struct SlowRead : veyrant::testing::FakePlatform {
    std::atomic<bool> ticked{false};
    bool tickedWhileReading = false;
    std::string ReadWholeFile(const std::string& path) override {
      // Held until the window's event loop has turned, for at most a while.
      for (int i = 0; i < 500 && !ticked; ++i) QThread::msleep(10);
      tickedWhileReading = ticked;
      return FakePlatform::ReadWholeFile(path);
    }
  } slow;
  slow.files["/r/a.txt"] = "the file\r\n";
  MainWindow window(slow, dialogs, mail);
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { slow.ticked = true; });
  tick.start(1);
  window.Shell().ReadReport("/r/a.txt");
  EXPECT_TRUE(slow.tickedWhileReading) << "the event loop ran while the file was read";
  EXPECT_EQ(ReportText(window).toPlainText(), "the file\n");
}

TEST_F(RealWindow, ExitAndTheCloseButtonEndWithoutAQuestionWhenNothingWasEdited) {
  struct Case {
    const char* why;
    bool viaMenu;
  };
  for (const Case c : {Case{"File > Exit", true}, Case{"the close button", false}}) {
    SCOPED_TRACE(c.why);
    QWidget other;  // another loaded window
    other.show();
    MainWindow window(*os, dialogs, mail);
    window.ShowCentered();
    dialogs.answers = {In("opened.txt")};
    WriteBytes(In("opened.txt"), "opened");
    Trigger(window, "MnuFileOpen");
    if (c.viaMenu)
      Trigger(window, "MnuFileExit");
    else
      window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(dialogs.saveQuestions.empty());
    EXPECT_TRUE(dialogs.warnings.empty());
  }
}

}  // namespace
}  // namespace veyrant::qt::testing
