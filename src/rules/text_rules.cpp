#include "rules/text_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/platform.h"

namespace veyrant {

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string TrimNull(std::string_view text) { return CutAtNull(Trim(text)); }

std::string CutAtNull(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

std::string PlainDecimal(int64_t value) { return std::to_string(value); }

std::string SignedDecimalText(int64_t value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

namespace {

// Digits of a whole, non-negative double of any size.
std::string WholeDigits(double whole) {
  if (whole == 0) return {};
  // Below 2^64 the whole number is exact in 64 bits and its digits are
  // those %.0f prints, without printf's long arithmetic.
  constexpr double kExactBelow = 18446744073709551616.0;
  if (whole > 0 && whole < kExactBelow) {
    char digits[24];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(whole)).ptr;
    return {digits, end};
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  return buffer;
}

template <typename Int>
Int RoundHalfEven(double value) {
  // nearbyint rounds halves to even under the default rounding mode.
  const double rounded = std::nearbyint(value);
  // The upper bound 2^(bits-1) is exact in a double and is the first value
  // that no longer fits.
  constexpr double kLimit = -static_cast<double>(std::numeric_limits<Int>::min());
  if (!(rounded >= -kLimit && rounded < kLimit)) throw RuntimeError("Overflow");
  return static_cast<Int>(rounded);
}

}  // namespace

std::string FormatPattern(double value, std::string_view pattern) {
  const std::string digits = WholeDigits(std::round(std::fabs(value)));

  // Laid from the right into a buffer: each place of the pattern gives a
  // character at most, each digit beyond them one and a separator.
  const std::size_t most = pattern.size() + 2 * digits.size();
  std::string text(most, ' ');
  std::size_t at = most;
  std::size_t next = digits.size();
  for (auto place = pattern.rbegin(); place != pattern.rend(); ++place) {
    if (*place != '0' && *place != '#') {
      text[--at] = *place;
    } else if (next > 0) {
      text[--at] = digits[--next];
    } else if (*place == '0') {
      text[--at] = '0';
    }
  }
  // Digits the pattern has no places for go on in the groups of its leftmost
  // run of places: "### ##0" shows 134217728 as 134 217 728, not 134217 728.
  const auto firstPlace = pattern.find_first_of("#0");
  const auto firstLiteral = pattern.find_first_not_of("#0", firstPlace);
  const std::size_t group =
      firstPlace == std::string_view::npos || firstLiteral == std::string_view::npos
          ? 0
          : firstLiteral - firstPlace;
  const char separator = group == 0 ? '\0' : pattern[firstLiteral];
  for (std::size_t inGroup = group; next > 0; ++inGroup) {
    if (group != 0 && inGroup == group) {
      text[--at] = separator;
      inGroup = 0;
    }
    text[--at] = digits[--next];
  }
  text.erase(0, at);
  if (value < 0 && !digits.empty()) text.insert(text.find_first_not_of(' '), 1, '-');
  return text;
}

int32_t RoundToInt32(double value) { return RoundHalfEven<int32_t>(value); }
int64_t RoundToInt64(double value) { return RoundHalfEven<int64_t>(value); }

double Megabytes(double bytes) { return bytes / 1024.0 / 1024.0; }

std::string Line(std::string_view label, std::string_view value) {
  std::string line;
  line.reserve(label.size() + value.size() + kCrLf.size());
  AppendLine(line, label, value);
  return line;
}

void AppendLine(std::string& out, std::string_view label, std::string_view value) {
  const std::size_t start = out.size();
  out.append(label).append(value);
  // Looked for first with memchr: most lines have none.
  const auto added = out.begin() + static_cast<std::ptrdiff_t>(start);
  if (out.find('\r', start) != std::string::npos || out.find('\n', start) != std::string::npos)
    std::replace_if(
        added, out.end(), [](char ch) { return ch == '\r' || ch == '\n'; }, ' ');
  out.append(kCrLf);
}

}  // namespace veyrant
