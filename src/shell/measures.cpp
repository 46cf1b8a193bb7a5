/*
 * Converts between twips and pixels at a given resolution, one axis at a time.
 */
#include "shell/measures.h"

#include <cmath>

namespace veyrant {

int TwipsToPixels(double twips, double dotsPerInch) {
  // Halves round away from zero: 2910 twips at 120 dpi, 242.5, give 243.
  return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
}

double PixelsToTwips(int pixels, double dotsPerInch) { return pixels * 1440.0 / dotsPerInch; }

PixelRect ToPixels(TwipsRect twips, double dpiX, double dpiY) {
  // Sizes round apart from positions, so left plus width can miss the rounded right edge by a
  // pixel.
  return {TwipsToPixels(twips.left, dpiX), TwipsToPixels(twips.top, dpiY),
          TwipsToPixels(twips.width, dpiX), TwipsToPixels(twips.height, dpiY)};
}

}  // namespace veyrant
