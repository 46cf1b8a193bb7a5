#include "ui/qt/form7.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "ui/about_box.h"
#include "ui/qt/artwork.h"
#include "ui/qt/desktop.h"
#include "ui/qt/qt_text.h"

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

QFont ClassicFont(double points) {
  QFont font(QStringLiteral("MS Sans Serif"));  // Qt takes the nearest one there is
  font.setPointSizeF(points);
  return font;
}

}  // namespace

Form7::Form7(Platform& os, MailOpener& mail, const QIcon& icon, QWidget* owner)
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

  setObjectName(QStringLiteral("Form7"));
  setModal(true);
  setWindowTitle(Q(texts.caption));
  setFont(ClassicFont(8.25));  // the dialog font of the box's first home
  const PixelRect form = ToPixels(layout::kForm, dpiX, dpiY);
  setFixedSize(form.width, form.height);

  auto* picture1 = new QLabel(this);
  place(picture1, "Picture1", layout::kPicture1);
  picture1->setPixmap(icon.pixmap(32, 32));
  picture1->adjustSize();  // the picture's own size

  QLabel* label1 = label(new QLabel(this), "Label1", layout::kLabel1, texts.title);
  QFont titleFont = ClassicFont(layout::kTitlePoints);
  titleFont.setBold(true);
  label1->setFont(titleFont);
  label1->setWordWrap(true);
  label1->resize(label1->width(), label1->heightForWidth(label1->width()));

  label(new QLabel(this), "Label4", layout::kLabel4, texts.version);
  label(new QLabel(this), "Label3", layout::kLabel3, texts.notice);
  label(new QLabel(this), "Label2", layout::kLabel2, texts.mailLabel);

  QLabel* mailTo =
      label(new MailLink(mail, this), "LabelMailTo", layout::kLabelMailTo, texts.address);
  QFont mailFont = ClassicFont(layout::kMailPoints);
  mailFont.setUnderline(true);
  mailTo->setFont(mailFont);
  QPalette blue = mailTo->palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  mailTo->setPalette(blue);
  mailTo->setCursor(HandCursor());
  mailTo->setToolTip(Q(texts.mailToolTip));
  mailTo->adjustSize();

  // The etched separator: a 2-pixel shadow line with a 1-pixel highlight
  // line drawn over its lower row.
  const int lineLeft = TwipsToPixels(layout::kLineLeft, dpiX);
  const int lineWidth = TwipsToPixels(layout::kLineRight, dpiX) - lineLeft;
  const int lineTop = TwipsToPixels(layout::kLineTop, dpiY);
  auto line = [&](const char* name, QPalette::ColorRole role, int top, int height) {
    auto* drawn = new QWidget(this);
    drawn->setObjectName(QString::fromLatin1(name));
    drawn->setGeometry(lineLeft, top, lineWidth, height);
    QPalette colour = drawn->palette();
    colour.setColor(QPalette::Window, palette().color(role));
    drawn->setPalette(colour);
    drawn->setAutoFillBackground(true);
    return drawn;
  };
  line("Line1", QPalette::Dark, lineTop - 1, 2);
  line("Line2", QPalette::Light, lineTop, 1)->raise();

  QLabel* memory = label(new QLabel(this), "LabelMemory", layout::kLabelMemory, texts.memory);
  memory->adjustSize();

  // This desktop's fonts may run wider than the box's first home's: the box
  // grows to show its self-sizing labels whole instead of cutting them.
  int width = form.width;
  for (const QLabel* grown : {mailTo, memory})
    width = std::max(width, grown->geometry().right() + 1);
  setFixedSize(width, form.height);

  command1_ = new QPushButton(Q(texts.button), this);
  place(command1_, "Command1", layout::kCommand1);
  command1_->setDefault(true);
  connect(command1_, &QPushButton::clicked, this, &QDialog::accept);
}

void Form7::reject() { command1_->click(); }

}  // namespace veyrant::qt
