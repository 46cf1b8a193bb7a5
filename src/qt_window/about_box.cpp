#include "qt_window/about_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <string>

#include "qt_window/artwork.h"
#include "qt_window/desktop.h"
#include "qt_window/qt_text.h"
#include "shell/about_box.h"

namespace veyrant::qt {

namespace {

// Only the left button hands the address on.
class MailLink : public QLabel {
public:
  MailLink(MailOpener& mail, QWidget* parent) : QLabel(parent), mail_(mail) {}

protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) mail_.Open(MailToUrl(text().toStdString()));
    QLabel::mousePressEvent(event);
  }

private:
  MailOpener& mail_;
};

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

AboutBox::AboutBox(Platform& os, MailOpener& mail, const QIcon& icon, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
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

  QLabel* title = label(new QLabel(this), "title", layout::kTitle, texts.title);
  QFont titleFont = MsSansSerif(layout::kTitlePoints);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setWordWrap(true);
  title->resize(title->width(), title->heightForWidth(title->width()));

  label(new QLabel(this), "version", layout::kVersion, texts.version);
  label(new QLabel(this), "notice", layout::kNotice, texts.notice);
  label(new QLabel(this), "mailLabel", layout::kMailLabel, texts.mailLabel);

  QLabel* mailLink = label(new MailLink(mail, this), "mailLink", layout::kMailLink, texts.address);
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
      AboutBoxWidth(box.width, {mailLink->geometry().right() + 1, memory->geometry().right() + 1}),
      box.height);

  okButton_ = new QPushButton(Q(texts.button), this);
  place(okButton_, "okButton", layout::kOkButton);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::reject() { okButton_->click(); }

}  // namespace veyrant::qt
