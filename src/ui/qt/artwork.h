// The pictures the windows show: the program's icon and the mail link's
// pointing hand.
#pragma once

#include <QCursor>
#include <QIcon>

namespace veyrant::qt {

QIcon VeyrantIcon();   // 32 by 32, 16 colours
QCursor HandCursor();  // 32 by 32, monochrome, hot spot on the fingertip

}  // namespace veyrant::qt
