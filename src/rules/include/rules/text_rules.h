// The text and number rules every collector shares: one definition each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veyrant {

inline constexpr std::string_view kCrLf = "\r\n";

// Display patterns: digit places (0 or #) and literal blanks.
inline constexpr std::string_view kPatternThousands = "### ##0";
inline constexpr std::string_view kPatternMillions = "### ### ##0";
inline constexpr std::string_view kPatternTwoDigits = "00";

// Removes blanks (character 32 only) at both ends.
std::string Trim(std::string_view text);

// Trim first, then cut before the first NUL: blanks in front of the NUL stay.
std::string TrimNull(std::string_view text);

// Everything before the first NUL, or the whole text when it holds none.
std::string CutAtNull(std::string_view text);

// Digits with a leading minus when negative; no blank, grouping or zeros.
std::string PlainDecimal(int64_t value);

// A blank (zero or positive) or a minus in front of the digits.
std::string SignedDecimalText(int64_t value);

// Lays a number into a pattern from the right. A fraction is rounded first,
// an exact half away from zero (1.5 Mb shows as 2, 2.5 Mb as 3), as people
// read displayed figures; a minus sign stands right before the first digit,
// after the pattern's leading blanks.
std::string FormatPattern(double value, std::string_view pattern);

// Rounds to the nearest whole number, an exact half to the even neighbour;
// raises RuntimeError (overflow) when the result does not fit.
int32_t RoundToInt32(double value);
int64_t RoundToInt64(double value);

// Bytes in megabytes of 1,048,576: divided by 1024 twice, no rounding between.
double Megabytes(double bytes);

// "Label", value, CR LF as one piece. A CR or LF inside them (a Linux host
// name, path or exported shell function can hold one) would split the line
// or forge another, a header even: each becomes a blank.
std::string Line(std::string_view label, std::string_view value);
// The same line appended to `out`, with no line of its own on the way.
void AppendLine(std::string& out, std::string_view label, std::string_view value);

}  // namespace veyrant
