// The main window as drawn and wired: menus, the report, the Resize rule,
// the file commands through the menus with real files, and the end.
#include <sys/fsuid.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <array>

#include "qt_fixture.h"
#include "qt_window/desktop.h"
#include "qt_window/qt_text.h"
#include "rules/application.h"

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
  EXPECT_EQ(shown,
            (QStringList{"&File", "&Veyrant", "&Open...", "&Save...", "E&xit", "&Help", "&About"}));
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
  EXPECT_TRUE(ReadBytes(In("big.txt")) == bytes + "\r\n") << "saved back whole";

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
  EXPECT_EQ(ReadBytes(In("abc.txt")), "abc\r\n\r\n");
  EXPECT_TRUE(dialogs.warnings.empty());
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
    EXPECT_EQ(ReadBytes(In("elsewhere.txt")), "edited\r\n") << "the window goes on working";
  }
}

// While a big file goes in, the window takes the mouse and keys, says it
// is loading, greys and refuses the commands that would save or replace
// the text, and Exit or the close button closes it once the load stops:
// the file never came in whole, so it does not become the current one.
TEST_F(RealWindow, ExitOrCloseDuringABigOpenClosesOnceTheLoadStops) {
  std::string bytes;
  const std::string line = "Physical Memory Total = 24 102 Mb\r\n";
  while (bytes.size() < (std::size_t{24} << 20)) bytes += line;
  WriteBytes(In("big.txt"), bytes);
  for (const bool viaMenu : {true, false}) {
    SCOPED_TRACE(viaMenu ? "File > Exit" : "the close button");
    form.ShowCentered();
    Trigger(form, "MnuFileVeyrant");
    const QString report = ReportText(form).toPlainText();
    QString caption;
    bool saveGreyed = false;
    bool readOnly = false;
    QTimer::singleShot(0, &form, [&] {
      caption = form.windowTitle();
      saveGreyed = !form.findChild<QAction*>(QStringLiteral("MnuFileSave"))->isEnabled();
      readOnly = ReportText(form).isReadOnly();
      form.Shell().Run(Command::Save);  // refused, not kept for later
      form.Shell().Run(Command::Report);
      if (viaMenu)
        Trigger(form, "MnuFileExit");
      else
        form.close();
      EXPECT_TRUE(form.isVisible()) << "open until the load stops";
    });
    dialogs.answers = {In("big.txt")};
    Trigger(form, "MnuFileOpen");
    EXPECT_EQ(caption, Q(kLoadingCaption));
    EXPECT_TRUE(saveGreyed);
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(form.isVisible()) << "closed once the load stopped";
    EXPECT_EQ(dialogs.asked, 1) << "the Open dialog only";
    EXPECT_EQ(ReportText(form).toPlainText(), report) << "the text box as it was";
    EXPECT_EQ(form.Shell().CurrentFile(), "");
    EXPECT_EQ(ReadBytes(In("big.txt")), bytes);
    EXPECT_EQ(form.windowTitle(), Q(kMainCaption));
    dialogs.asked = 0;
  }
}

TEST_F(RealWindow, ExitAndTheCloseButtonEndWithoutAQuestion) {
  struct Case {
    const char* why;
    bool viaMenu;
  };
  for (const Case c : {Case{"File > Exit", true}, Case{"the close button", false}}) {
    SCOPED_TRACE(c.why);
    QWidget other;  // another loaded window
    other.show();
    form.ShowCentered();
    ReportText(form).setPlainText("unsaved edits");
    if (c.viaMenu)
      Trigger(form, "MnuFileExit");
    else
      form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(dialogs.asked, 0);
    EXPECT_TRUE(dialogs.warnings.empty());
  }
}

}  // namespace
}  // namespace veyrant::qt::testing
