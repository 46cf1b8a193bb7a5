// Twips and pixels. The window layouts are given in twips (1440 make an
// inch, 15 a pixel at 96 dots per inch); front ends draw in pixels.
#pragma once

namespace veyrant {

struct TwipsRect {
  int left, top, width, height;
};
struct PixelRect {
  int left, top, width, height;
};

int TwipsToPixels(double twips, double dotsPerInch);
double PixelsToTwips(int pixels, double dotsPerInch);
PixelRect ToPixels(TwipsRect twips, double dpiX, double dpiY);

}  // namespace veyrant
