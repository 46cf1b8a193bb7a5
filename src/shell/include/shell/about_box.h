// The About box's texts and layout, shared by every front end.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "shell/measures.h"

namespace veyrant {

class Platform;

// Each text in the box, from top to bottom.
struct AboutTexts {
  std::string caption;  // About "Veyrant"
  std::string title;
  std::string version;  // the executable's name and the version
  std::string notice;
  std::string mailLabel;  // "E-mail:"
  std::string address;    // the mail link
  std::string memory;
  std::string button;
  std::string mailToolTip;
  // What a screen reader says for the picture and the button: the button's
  // caption is Cyrillic, which an English voice spells out.
  std::string iconName;
  std::string buttonName;
};

// exeName and extension as the running program has them (".exe" on
// Windows, none on Linux).
AboutTexts MakeAboutTexts(Platform& os, std::string_view exeName, std::string_view extension);

// "Total physical memory: " and the kilobytes, read now.
std::string Show_TotalMemory(Platform& os);

// What the mail link hands to the desktop's mail handler.
std::string MailToUrl(std::string_view address);
// What the box says when no mail program took the link; the address is on
// the clipboard by then.
std::string NoMailProgramMessage(std::string_view address);

// Positions and sizes in twips, left, top, width, height.
namespace about_layout {
inline constexpr TwipsRect kBox{1275, 1620, 3990, 3045};
inline constexpr TwipsRect kIcon{240, 240, 540, 540};
inline constexpr TwipsRect kTitle{1020, 240, 2910, 240};
inline constexpr TwipsRect kVersion{1020, 840, 2895, 195};
inline constexpr TwipsRect kNotice{1020, 1140, 2895, 195};
inline constexpr TwipsRect kMailLabel{1020, 1440, 555, 255};
inline constexpr TwipsRect kMailLink{1620, 1440, 1095, 195};
inline constexpr TwipsRect kMemory{1020, 2160, 2955, 195};
inline constexpr TwipsRect kOkButton{2400, 2580, 1455, 315};
// The separator: a shadow line (2 pixels, button shadow) and a highlight
// line (1 pixel, 3-D highlight) on one row.
inline constexpr int kLineLeft = 1020, kLineRight = 3840, kLineTop = 1920;
inline constexpr double kTextPoints = 8.25;   // "MS Sans Serif", the other texts
inline constexpr double kTitlePoints = 9.75;  // "MS Sans Serif", bold, Cyrillic set
inline constexpr double kMailPoints = 8.25;   // "MS Sans Serif", underlined, Cyrillic set
inline constexpr int kHandHotSpotX = 12, kHandHotSpotY = 6;
// The least room after a label that grows the box, as the main window's
// text box keeps from its frame.
inline constexpr int kLineMargin = 60;
}  // namespace about_layout

// The box's inner width in pixels: the layout's, or wider where a
// self-sizing label (the mail link, the memory figure) with `margin` after
// it ends beyond it, so that fonts wider than the layout was drawn for cut
// no text and no label touches the frame. The label edges are the first
// column right of each label.
int AboutBoxWidth(int layoutWidth, std::initializer_list<int> labelRightEdges, int margin = 0);

// The etched separator in drawing order: two rows of button shadow, then
// one of highlight over the shadow's lower row. Pixel widths: they do not
// grow with the screen's DPI.
enum class SeparatorColour { ButtonShadow, Highlight };
struct SeparatorLine {
  PixelRect place;
  SeparatorColour colour;
};
std::array<SeparatorLine, 2> SeparatorLines(double dpiX, double dpiY);

}  // namespace veyrant
