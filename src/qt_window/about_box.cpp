#include "qt_window/about_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <string>

#include "qt_window/artwork.h"
#include "qt_window/desktop.h"
#include "qt_window/qt_text.h"
#include "shell/about_box.h"

namespace veyrant::qt {

namespace {

// Only the left button hands the address on; so do Enter and Space once
// Tab has brought the keys to it. When no mail program takes it, the box
// says so and the address goes on the clipboard.
class MailLink : public QLabel {
public:
  MailLink(MailOpener& mail, DialogProvider& dialogs, QWidget* parent)
      : QLabel(parent), mail_(mail), dialogs_(dialogs) {
    setFocusPolicy(Qt::TabFocus);
    pressLater_.setSingleShot(true);
    connect(&pressLater_, &QTimer::timeout, this, [this] { Activate(); });
  }

  // From the event loop, once the caller has its answer.
  void PressLater() { pressLater_.start(0); }

  void Activate() {
    if (mail_.Open(MailToUrl(text().toStdString()))) return;
    QGuiApplication::clipboard()->setText(text());
    dialogs_.ShowWarning(window(), NoMailProgramMessage(text().toStdString()));
  }

protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Activate();
    QLabel::mousePressEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      Activate();
      return;
    }
    QLabel::keyPressEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }

private:
  MailOpener& mail_;
  DialogProvider& dialogs_;
  QTimer pressLater_;
};

// A screen reader reads the address as a link that can be pressed. The
// press waits for the reader's call to return: the message it may show is
// modal.
class MailLinkAccessible : public QAccessibleWidget {
public:
  explicit MailLinkAccessible(MailLink* link) : QAccessibleWidget(link, QAccessible::Link) {}
  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
    return QAccessibleWidget::text(which);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action != pressAction()) return;
    static_cast<MailLink*>(widget())->PressLater();
  }
};

QAccessibleInterface* MailLinkInterface(const QString& /*className*/, QObject* object) {
  auto* link = dynamic_cast<MailLink*>(object);
  return link != nullptr ? new MailLinkAccessible(link) : nullptr;
}

// Linux executables carry no extension: the name is the file's whole name.
std::string ExecutableName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
}

QFont MsSansSerif(double points) {
  QFont font(QStringLiteral("MS Sans Serif"));  // Qt takes the nearest one there is
  font.setPointSizeF(points);
  return font;
}

}  // namespace

AboutBox::AboutBox(Platform& os, MailOpener& mail, DialogProvider& dialogs, const QIcon& icon,
                   QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  static const bool linkReadable = [] {
    QAccessible::installFactory(MailLinkInterface);
    return true;
  }();
  (void)linkReadable;
  namespace layout = about_layout;
  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  auto place = [&](QWidget* widget, const char* name, TwipsRect twips) {
    widget->setObjectName(QString::fromLatin1(name));
    const PixelRect r = ToPixels(twips, dpiX, dpiY);
    widget->setGeometry(r.left, r.top, r.width, r.height);
  };
  auto label = [&](QLabel* drawn, const char* name, TwipsRect twips, const std::string& text) {
    place(drawn, name, twips);
    drawn->setTextFormat(Qt::PlainText);  // the blanks of the memory figure stay
    drawn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    drawn->setText(Q(text));
    return drawn;
  };
  const AboutTexts texts = MakeAboutTexts(os, ExecutableName(), "");

  setObjectName(QStringLiteral("AboutBox"));
  setModal(true);
  setWindowTitle(Q(texts.caption));
  setFont(MsSansSerif(layout::kTextPoints));
  const PixelRect box = ToPixels(layout::kBox, dpiX, dpiY);
  setFixedSize(box.width, box.height);

  auto* picture = new QLabel(this);
  place(picture, "icon", layout::kIcon);
  picture->setPixmap(icon.pixmap(32, 32));
  picture->adjustSize();  // the picture's own size
  picture->setAccessibleName(Q(texts.iconName));

  QLabel* title = label(new QLabel(this), "title", layout::kTitle, texts.title);
  QFont titleFont = MsSansSerif(layout::kTitlePoints);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setWordWrap(true);
  title->resize(title->width(), title->heightForWidth(title->width()));

  label(new QLabel(this), "version", layout::kVersion, texts.version);
  label(new QLabel(this), "notice", layout::kNotice, texts.notice);
  label(new QLabel(this), "mailLabel", layout::kMailLabel, texts.mailLabel);

  QLabel* mailLink =
      label(new MailLink(mail, dialogs, this), "mailLink", layout::kMailLink, texts.address);
  QFont mailFont = MsSansSerif(layout::kMailPoints);
  mailFont.setUnderline(true);
  mailLink->setFont(mailFont);
  QPalette blue = mailLink->palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  mailLink->setPalette(blue);
  mailLink->setCursor(HandCursor());
  mailLink->setToolTip(Q(texts.mailToolTip));
  mailLink->adjustSize();

  // Later lines are drawn over earlier ones.
  for (const SeparatorLine& line : SeparatorLines(dpiX, dpiY)) {
    const bool shadow = line.colour == SeparatorColour::ButtonShadow;
    auto* drawn = new QWidget(this);
    drawn->setObjectName(shadow ? QStringLiteral("shadowLine") : QStringLiteral("highlightLine"));
    drawn->setGeometry(line.place.left, line.place.top, line.place.width, line.place.height);
    QPalette colour = drawn->palette();
    colour.setColor(QPalette::Window, palette().color(shadow ? QPalette::Dark : QPalette::Light));
    drawn->setPalette(colour);
    drawn->setAutoFillBackground(true);
  }

  QLabel* memory = label(new QLabel(this), "memory", layout::kMemory, texts.memory);
  memory->adjustSize();

  setFixedSize(
      AboutBoxWidth(box.width, {mailLink->geometry().right() + 1, memory->geometry().right() + 1},
                    TwipsToPixels(layout::kLineMargin, dpiX)),
      box.height);

  okButton_ = new QPushButton(Q(texts.button), this);
  place(okButton_, "okButton", layout::kOkButton);
  okButton_->setDefault(true);
  okButton_->setAccessibleName(Q(texts.buttonName));
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  // The keys start on the button, as Enter closes the box; Tab goes on to
  // the link.
  setTabOrder(okButton_, mailLink);
  okButton_->setFocus();
}

void AboutBox::reject() { okButton_->click(); }

}  // namespace veyrant::qt
