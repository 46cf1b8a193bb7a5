#!/usr/bin/env bash
# Renders the icon from data/icons/veyrant.svg: the hicolor PNGs for the
# desktop, the 16-colour 32x32 PNG the windows show, the Windows .ico, and
# the same 32x32 picture as XPM for the Qt window.
# The results are committed; run this after changing the SVG.
# Needs librsvg2-bin and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" veyrant.svg -o "hicolor/${size}x${size}/apps/veyrant.png"
done
mkdir -p hicolor/scalable/apps
cp veyrant.svg hicolor/scalable/apps/veyrant.svg
# The window icon: 32 by 32 in 16 colours, as the program has always had it.
rsvg-convert -w 32 -h 32 veyrant.svg | convert png:- -background white -alpha remove \
  -dither None -colors 16 PNG8:veyrant-32x32-16.png
convert veyrant-32x32-16.png -define icon:auto-resize=32 veyrant.ico
../../scripts/png_to_xpm.py veyrant-32x32-16.png ../../src/qt_window/veyrant-32x32-16.xpm veyrant_32x32_16
