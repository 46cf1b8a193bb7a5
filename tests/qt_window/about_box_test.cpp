// The About box as drawn: texts, layout, fonts, the mail link, and the keys
// that close it.
#include <QAccessible>
#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "qt_fixture.h"
#include "qt_window/artwork.h"
#include "qt_window/qt_text.h"
#include "rules/application.h"

namespace veyrant::qt::testing {
namespace {

// Drives the About box through the real menu command and compares what it draws, says and does
// with fixed expectations. Opening the box holds the caller until it closes, so each test hands
// its checks to Open, which runs them from a timer that fires inside the box's own event loop and
// then presses a closing key. The fixture supplies the fake system, dialogs and mail program;
// tests set those answers before the box opens and read the recorded calls while it is up. One
// further test needs no box and compares the compiled icon with its file.
struct AboutBoxTest : FakeWindow {
  // Opens Help > About, runs check on the box while it is modal, then
  // presses key in it. Returns whether the key closed it; a box left open
  // is closed, so a failing check cannot hang the test.
  bool Open(MainWindow& form, const std::function<void(QDialog&)>& check, Qt::Key key) {
    bool closedByKey = false;
    QTimer whileOpen;
    whileOpen.setSingleShot(true);
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        ADD_FAILURE() << "no modal About box";
        return;
      }
      // An ASSERT that fails inside check leaves only that lambda, so the key is still pressed and
      // the box still closes.
      check(*box);
      // "Anywhere in the box": the key goes to a label, which passes it on.
      QTest::keyClick(box->findChild<QLabel*>(QStringLiteral("memory")), key);
      // Read before the forced close below, which would otherwise count as the key's doing.
      closedByKey = !box->isVisible();
      if (box->isVisible()) box->done(QDialog::Rejected);
    });
    // Must be started before Trigger, which comes back only once the box has closed. For the same
    // reason the lambda may capture locals by reference.
    whileOpen.start(0);
    Trigger(form, "MnuHelpAbout");
    return closedByKey;
  }

  // The name must be the object name of a QLabel in the box, as the pointer found is dereferenced
  // without a check.
  static QLabel& Label(QDialog& box, const char* name) {
    return *box.findChild<QLabel*>(QString::fromLatin1(name));
  }
};

TEST_F(AboutBoxTest, MemoryReadAtEveryOpeningAndTheKeysThatClose) {
  struct Case {
    uint64_t bytes;
    const char* shown;
    Qt::Key key;
    const char* why;
  };
  // The figure is bytes divided by 1024, grouped in threes: 536330240 / 1024 is exactly 523760.
  // 4294967295 / 1024 is just under 4194304, so the expected 4 194 304 tells rounding from cutting
  // off.
  const Case cases[] = {
      {536330240, "Total physical memory:  523 760 Kb", Qt::Key_Return,
       "under a million kilobytes: the pattern's blank stays"},
      {2147483648ULL, "Total physical memory: 2 097 152 Kb", Qt::Key_Escape, "2 GiB"},
      {4294967295ULL, "Total physical memory: 4 194 304 Kb", Qt::Key_Enter,
       "the largest 32-bit count, rounded"},
      {17179869184ULL, "Total physical memory: 16 777 216 Kb", Qt::Key_Escape,
       "16 GiB: the count is 64 bits wide"},
      {1099511627776ULL, "Total physical memory: 1 073 741 824 Kb", Qt::Key_Escape,
       "1 TiB: a figure wider than the box was drawn for"},
  };
  // One window serves all the cases, so a figure kept from the first opening would fail at the
  // second.
  MainWindow form(os, dialogs, mail);
  form.ShowCentered();
  for (const auto& c : cases) {
    os.answer.GlobalMemoryStatusEx = [&](MemoryStatus& m) { m.ullTotalPhys = c.bytes; };
    const bool closed = Open(
        form,
        [&](QDialog& box) {
          QLabel& memory = Label(box, "memory");
          EXPECT_EQ(memory.text(), c.shown) << c.why;
          EXPECT_LE(memory.geometry().right(), box.width()) << c.why << ": shown whole";
        },
        c.key);
    EXPECT_TRUE(closed) << c.why;
    // Open takes whichever modal box is active, so one left over would be checked in place of the
    // next.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST_F(AboutBoxTest, TextsLayoutAndLook) {
  MainWindow form(os, dialogs, mail);
  form.ShowCentered();
  Open(
      form,
      [&](QDialog& box) {
        // 96 dots per inch offscreen: the twips of the layout divided by 15.
        EXPECT_EQ(box.windowTitle(), "About \"Veyrant\"");
        // As wide as the layout, or wider with a margin after the memory figure.
        const int memoryEnd = Label(box, "memory").geometry().right() + 1;
        // A figure ending at 250 leaves the width at 266; one ending at 270 makes it 274.
        EXPECT_EQ(box.size(), QSize(std::max(266, memoryEnd + 4), 203));
        EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "fixed size";
        EXPECT_TRUE(box.isModal());
        // The three flags are joined, so a single one of them being set fails the check.
        EXPECT_FALSE(box.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                          Qt::WindowSystemMenuHint));

        QLabel& picture = Label(box, "icon");
        EXPECT_EQ(picture.geometry(), QRect(16, 16, 32, 32)) << "sized to the icon";
        EXPECT_EQ(picture.pixmap().toImage(), form.windowIcon().pixmap(32, 32).toImage());

        QLabel& title = Label(box, "title");
        EXPECT_EQ(title.text(), "Veyrant");
        EXPECT_TRUE(title.font().bold());
        // Quarter points are exact in binary, so this size and the link's 8.25 can be compared
        // with plain equality.
        EXPECT_EQ(title.font().pointSizeF(), 9.75);
        EXPECT_EQ(title.pos(), QPoint(68, 16));

        // The box runs inside the test program, so the name it shows is this executable's and has
        // to be looked up.
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        EXPECT_EQ(Label(box, "version").text(), exe + Q("  Version " + VersionNumber()))
            << "no .exe on Linux";
        EXPECT_EQ(Label(box, "version").geometry(), QRect(68, 56, 193, 13));
        EXPECT_FALSE(Label(box, "notice").text().isEmpty());
        EXPECT_EQ(Label(box, "mailLabel").text(), "E-mail:");

        QLabel& link = Label(box, "mailLink");
        EXPECT_EQ(link.text(), Q(kApplication.contactAddress));
        EXPECT_EQ(link.pos(), QPoint(108, 96));
        EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_TRUE(link.font().underline());
        EXPECT_EQ(link.font().pointSizeF(), 8.25);
        EXPECT_EQ(link.toolTip(), "Send message");
        EXPECT_EQ(link.cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(link.cursor().hotSpot(), QPoint(12, 6));
        const QImage bits = link.cursor().bitmap().toImage();
        const QImage mask = link.cursor().mask().toImage();
        // Stops the check here if the size is wrong, before pixels are read at fixed positions.
        ASSERT_EQ(bits.size(), QSize(32, 32));
        // In a cursor's bitmap and mask a set bit reads back as black. Black in both draws a black
        // pixel; white in both leaves it transparent.
        EXPECT_EQ(bits.pixelColor(12, 6), QColor(Qt::black)) << "the fingertip, drawn";
        EXPECT_EQ(mask.pixelColor(12, 6), QColor(Qt::black)) << "and opaque";
        EXPECT_EQ(mask.pixelColor(0, 0), QColor(Qt::white)) << "the corner is transparent";

        auto* shadow = box.findChild<QWidget*>(QStringLiteral("shadowLine"));
        auto* highlight = box.findChild<QWidget*>(QStringLiteral("highlightLine"));
        EXPECT_EQ(shadow->geometry(), QRect(68, 127, 188, 2));
        // Covers the lower of the shadow's two rows, leaving dark at 127 and light at 128.
        EXPECT_EQ(highlight->geometry(), QRect(68, 128, 188, 1));
        EXPECT_EQ(shadow->palette().color(QPalette::Window), box.palette().color(QPalette::Dark));
        EXPECT_EQ(highlight->palette().color(QPalette::Window),
                  box.palette().color(QPalette::Light));
        // Later siblings are painted over earlier ones; the other way round, the shadow would hide
        // the highlight entirely.
        EXPECT_GT(box.children().indexOf(highlight), box.children().indexOf(shadow))
            << "the highlight on top";

        EXPECT_EQ(Label(box, "memory").pos(), QPoint(68, 144));
        auto* ok = box.findChild<QPushButton*>(QStringLiteral("okButton"));
        // These are the Cyrillic letters U+041E and U+041A; a Latin OK looks alike but compares
        // unequal. The accessible name tested further down is the Latin one.
        EXPECT_EQ(ok->text(), "\u041E\u041A");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->geometry(), QRect(160, 172, 97, 21));
      },
      Qt::Key_Return);
}

// The window's icon is compiled in as the icon file's picture; make-icons.sh
// writes both, and they must not drift apart.
TEST(Artwork, TheIconIsTheIconFilesPicture) {
  const QImage file(QStringLiteral(VEYRANT_ICON_FILE));
  ASSERT_FALSE(file.isNull());
  // Images of different formats never compare equal, so both sides are brought to RGB32. That
  // format has no alpha, so transparency is not compared.
  QImage compiled =
      veyrant::qt::VeyrantIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32);
  compiled.setColorSpace(file.colorSpace());  // the file's tag, which changes no pixel
  EXPECT_EQ(compiled, file.convertToFormat(QImage::Format_RGB32));
}

TEST_F(AboutBoxTest, OnlyTheLeftButtonHandsTheAddressOn) {
  MainWindow form(os, dialogs, mail);
  form.ShowCentered();
  Open(
      form,
      [&](QDialog& box) {
        QLabel& link = Label(box, "mailLink");
        QTest::mouseClick(&link, Qt::RightButton);
        QTest::mouseClick(&link, Qt::MiddleButton);
        EXPECT_TRUE(mail.urls.empty()) << "right and middle button do nothing";
        QTest::mouseClick(&link, Qt::LeftButton);
        // Comparing the whole list also proves that the left click handed over one address and no
        // more.
        EXPECT_EQ(mail.urls,
                  std::vector<std::string>{"mailto:" + std::string(kApplication.contactAddress)});
        EXPECT_TRUE(box.isVisible()) << "the box stays open";
      },
      Qt::Key_Escape);
}

// Without a mail program the click says so, and the address is on the
// clipboard to paste into whatever the user mails with.
TEST_F(AboutBoxTest, AFailedMailLinkSaysSoAndCopiesTheAddress) {
  mail.taken = false;
  // The clipboard is shared by the whole program; once emptied, it can hold the address only if
  // this click put it there.
  QGuiApplication::clipboard()->clear();
  MainWindow form(os, dialogs, mail);
  form.ShowCentered();
  Open(
      form,
      [&](QDialog& box) {
        QTest::mouseClick(&Label(box, "mailLink"), Qt::LeftButton);
        ASSERT_EQ(dialogs.warnings.size(), 1u);
        EXPECT_NE(dialogs.warnings[0].find(kApplication.contactAddress), std::string::npos)
            << dialogs.warnings[0];
        EXPECT_EQ(QGuiApplication::clipboard()->text(), Q(kApplication.contactAddress));
      },
      Qt::Key_Escape);
}

// Keyboard and screen-reader users reach everything: Tab goes from the
// button to the link, which Enter presses; each control has a name and a
// role a reader can say.
TEST_F(AboutBoxTest, EveryControlIsReachableAndNamed) {
  MainWindow form(os, dialogs, mail);
  form.ShowCentered();
  QAccessibleInterface* text = QAccessible::queryAccessibleInterface(&ReportText(form));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(QAccessible::Name), "Report");
  EXPECT_EQ(text->role(), QAccessible::EditableText);
  Open(
      form,
      [&](QDialog& box) {
        auto* ok = box.findChild<QPushButton*>(QStringLiteral("okButton"));
        // Asks the box for its own focus widget, which does not depend on the window being active.
        EXPECT_EQ(box.focusWidget(), ok) << "Enter closes the box, as before";
        QTest::keyClick(ok, Qt::Key_Tab);
        QLabel& link = Label(box, "mailLink");
        EXPECT_EQ(box.focusWidget(), &link) << "Tab reaches the address";
        // The link takes this Return itself; had it reached the default button, the box would have
        // closed.
        QTest::keyClick(&link, Qt::Key_Return);
        EXPECT_EQ(mail.urls.size(), 1u) << "Enter on it sends the message";
        EXPECT_TRUE(box.isVisible());

        struct Named {
          QWidget* widget;
          QAccessible::Role role;
          QString name;
        };
        const Named named[] = {
            {ok, QAccessible::Button, "OK"},
            {&link, QAccessible::Link, Q(kApplication.contactAddress)},
            {&Label(box, "icon"), QAccessible::Graphic, "Veyrant icon"},
            {&Label(box, "memory"), QAccessible::StaticText, Label(box, "memory").text()},
        };
        for (const Named& n : named) {
          QAccessibleInterface* face = QAccessible::queryAccessibleInterface(n.widget);
          ASSERT_NE(face, nullptr) << n.name.toStdString();
          EXPECT_EQ(face->role(), n.role) << n.name.toStdString();
          EXPECT_EQ(face->text(QAccessible::Name), n.name);
        }
        // The same link is now pressed through the accessibility interface, as a screen reader
        // does, without mouse or key.
        QAccessibleActionInterface* press =
            QAccessible::queryAccessibleInterface(&link)->actionInterface();
        ASSERT_NE(press, nullptr);
        EXPECT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
        press->doAction(QAccessibleActionInterface::pressAction());
        // Waits with the event loop running, since the press may take effect after doAction
        // returns. Return already sent one message, so the count to reach is 2.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mail.urls.size() == 2; }))
            << "pressed by a reader";
      },
      Qt::Key_Escape);
}

}  // namespace
}  // namespace veyrant::qt::testing
