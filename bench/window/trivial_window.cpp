// The window bench's yardstick: a Qt program that shows one text box holding
// a page of text, in a window of veyrant's caption and size, and does nothing
// else. Whatever veyrant's window takes beyond this is its own work.
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QString>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Veyrant"));
  auto* text = new QPlainTextEdit(&window);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  QString page;
  for (int i = 1; i <= 60; ++i) page += QStringLiteral("Line %1 = a value of the page\n").arg(i);
  text->setPlainText(page);
  window.setCentralWidget(text);
  // veyrant's client area, 7650 x 4485 twips, at the 96 dpi of the bench's Xvfb
  window.resize(510, 299);
  window.show();
  return QApplication::exec();
}
