// The pictures the windows show: the program's icon, the mail link's
// pointing hand, and the style's few pictures that the window shows.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QProxyStyle>

namespace veyrant::qt {

QIcon VeyrantIcon();   // 32 by 32, 16 colours
QCursor HandCursor();  // 32 by 32, monochrome, hot spot on the fingertip

// The user's style, but drawing the menu bar's overflow button itself: the
// toolkit reads its picture from a PNG, which first loads and asks every
// image format plugin, while the window starts.
class OwnPicturesStyle : public QProxyStyle {
public:
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override;
};

}  // namespace veyrant::qt
