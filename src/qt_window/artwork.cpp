/*
 * Makes the window's pictures in memory, from compiled-in data or by drawing, with no image file
 * read. The hand cursor comes from one character grid that HandBits reads twice, once for the
 * bitmap and once for the mask. The style answers the two toolbar extension pictures with Chevrons
 * and leaves the others to its base style.
 */
#include "qt_window/artwork.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <string_view>

#include "shell/about_box.h"
#include "shell/hand_cursor.h"
#include "veyrant-32x32-16.xpm"

namespace veyrant::qt {

namespace {

using hand_cursor::kHand;
using hand_cursor::kHandFirstRow;
using hand_cursor::kHandSize;

// Sets a bit where the grid holds either character; passing one character twice matches it alone.
QBitmap HandBits(char set, char alsoSet) {
  QImage image(kHandSize, kHandSize, QImage::Format_MonoLSB);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // Cells outside the grid stay 0, which in the mask means transparent.
  image.fill(0);
  for (std::size_t row = 0; row < kHand.size(); ++row) {
    for (std::size_t column = 0; column < kHand[row].size(); ++column) {
      const char c = kHand[row][column];
      if (c == set || c == alsoSet)
        image.setPixel(static_cast<int>(column), kHandFirstRow + static_cast<int>(row), 1);
    }
  }
  return QBitmap::fromImage(image, Qt::MonoOnly | Qt::ThresholdDither);
}

// Two chevrons, pointing right, or down.
QIcon Chevrons(bool down, const QColor& colour) {
  constexpr int kSize = 16;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.5));
  for (const int at : {3, 8}) {
    const QPolygonF right{{at + 0.5, 4.5}, {at + 4.5, 8.0}, {at + 0.5, 11.5}};
    // The transform swaps x and y: the first tip, (7.5, 8), moves to (8, 7.5) and points down.
    painter.drawPolyline(down ? QTransform(0, 1, 1, 0, 0, 0).map(right) : right);
  }
  // Ends painting before the icon takes its copy of the pixmap.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

// Built from data in the program: reading a PNG would first load and ask
// every image format plugin, while the window starts.
QIcon VeyrantIcon() { return QIcon(QPixmap::fromImage(QImage(veyrant_32x32_16))); }

QIcon OwnPicturesStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                     const QWidget* widget) const {
  if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
    // Without a widget the style's standard palette gives the colour.
    const QPalette palette = widget != nullptr ? widget->palette() : standardPalette();
    return Chevrons(which == SP_ToolBarVerticalExtensionButton,
                    palette.color(QPalette::ButtonText));
  }
  return QProxyStyle::standardIcon(which, option, widget);
}

// 'X' is set in both bitmaps, so black; '.' only in the mask, so white.
QCursor HandCursor() {
  // Bitmap 1 is black, 0 white where the mask is 1; mask 0 is transparent.
  return QCursor(HandBits('X', 'X'), HandBits('X', '.'), about_layout::kHandHotSpotX,
                 about_layout::kHandHotSpotY);
}

}  // namespace veyrant::qt
