#include "ui/qt/artwork.h"

#include <QBitmap>
#include <QImage>
#include <array>
#include <string_view>

#include "ui/about_box.h"
#include "ui/hand_cursor.h"

namespace veyrant::qt {

namespace {

using hand_cursor::kHand;
using hand_cursor::kHandFirstRow;
using hand_cursor::kHandSize;

// Sets a bit wherever the drawing holds either character; passing the same one twice selects just
// that one.
QBitmap HandBits(char set, char alsoSet) {
  QImage image(kHandSize, kHandSize, QImage::Format_MonoLSB);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // A new QImage has undefined contents, and the rows above and below the hand are not written by
  // the loop: the 20 rows of kHand land on rows 6 to 25 of 32.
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

}  // namespace

QIcon VeyrantIcon() { return QIcon(QStringLiteral(":/veyrant/veyrant-32x32-16.png")); }

QCursor HandCursor() {
  // Bitmap 1 is black, 0 white where the mask is 1; mask 0 is transparent.
  return QCursor(HandBits('X', 'X'), HandBits('X', '.'), about_layout::kHandHotSpotX,
                 about_layout::kHandHotSpotY);
}

}  // namespace veyrant::qt
