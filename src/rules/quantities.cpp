#include "rules/quantities.h"

#include <array>
#include <charconv>
#include <cmath>

namespace veyrant {

namespace {

constexpr std::array<std::string_view, 5> kUnits = {"bytes", "KiB", "MiB", "GiB", "TiB"};
constexpr std::string_view kBytesTail = " bytes)";
constexpr double kLargestMeasure = 1e15;

std::string Decimal(uint64_t value) { return std::to_string(value); }

std::optional<uint64_t> WholeNumber(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The decimal of a measure: digits, and a '.' with one or two more.
std::optional<double> Measure(std::string_view text) {
  const std::size_t dot = text.find('.');
  const auto whole = WholeNumber(text.substr(0, dot));
  if (!whole) return std::nullopt;
  if (dot == text.npos) return static_cast<double>(*whole);
  const std::string_view fraction = text.substr(dot + 1);
  const auto part = WholeNumber(fraction);
  if (!part || fraction.size() > 2) return std::nullopt;
  return static_cast<double>(*whole) +
         static_cast<double>(*part) / (fraction.size() == 1 ? 10.0 : 100.0);
}

}  // namespace

std::string SizeText(uint64_t bytes) {
  std::size_t unit = 0;
  uint64_t scale = 1;
  while (unit + 1 < kUnits.size() && bytes >= (scale << 10)) {
    ++unit;
    scale <<= 10;
  }
  if (bytes % scale == 0) return Decimal(bytes / scale) + " " + std::string(kUnits[unit]);
  // One decimal, cut rather than rounded up, so 1023.96 KiB is no "1024.0".
  const uint64_t tenths = bytes % scale * 10 / scale;
  return Decimal(bytes / scale) + "." + Decimal(tenths) + " " + std::string(kUnits[unit]) + " (" +
         Decimal(bytes) + std::string(kBytesTail);
}

std::optional<uint64_t> SizeBytes(std::string_view text) {
  if (text.ends_with(kBytesTail)) {
    const std::size_t open = text.rfind(" (");
    if (open == text.npos) return std::nullopt;
    const std::size_t digits = open + 2;
    const auto bytes = WholeNumber(text.substr(digits, text.size() - kBytesTail.size() - digits));
    if (!bytes || SizeText(*bytes) != text) return std::nullopt;
    return bytes;
  }
  const std::size_t blank = text.find(' ');
  if (blank == text.npos) return std::nullopt;
  const auto count = WholeNumber(text.substr(0, blank));
  const std::string_view unit = text.substr(blank + 1);
  if (!count) return std::nullopt;
  uint64_t scale = 1;
  for (const std::string_view name : kUnits) {
    // Each size has one text: "2048 bytes" is none, "2 KiB" is.
    if (name == unit && *count <= UINT64_MAX / scale && SizeText(*count * scale) == text)
      return *count * scale;
    scale <<= 10;
  }
  return std::nullopt;
}

constexpr std::string_view kInstances = " instances";

std::string CacheText(uint64_t bytes, uint32_t instances) {
  std::string text = SizeText(bytes);
  if (instances > 1) text += ", " + Decimal(instances) + std::string(kInstances);
  return text;
}

std::optional<CacheSize> ParseCacheText(std::string_view text) {
  const std::size_t comma = text.find(", ");
  const auto bytes = SizeBytes(text.substr(0, comma));
  if (!bytes) return std::nullopt;
  if (comma == text.npos) return CacheSize{*bytes, 1};
  std::string_view count = text.substr(comma + 2);
  if (!count.ends_with(kInstances)) return std::nullopt;
  const auto instances = WholeNumber(count.substr(0, count.size() - kInstances.size()));
  if (!instances || *instances < 2 || *instances > UINT32_MAX) return std::nullopt;
  return CacheSize{*bytes, static_cast<uint32_t>(*instances)};
}

std::string QuantityText(double value, std::string_view unit) {
  // A measure below zero, endless or beyond any machine's is none (and its
  // hundredths must fit 64 bits).
  if (!(value >= 0 && value < kLargestMeasure)) return {};
  const double hundredths = std::round(value * 100.0);
  const auto whole = static_cast<uint64_t>(hundredths / 100.0);
  const auto rest = static_cast<uint64_t>(hundredths) % 100;
  std::string text = Decimal(whole);
  if (rest != 0) {
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
  }
  return text + " " + std::string(unit);
}

std::optional<Quantity> ParseQuantity(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == text.npos || blank + 1 == text.size()) return std::nullopt;
  const auto number = Measure(text.substr(0, blank));
  const std::string_view unit = text.substr(blank + 1);
  if (!number || unit.find(' ') != unit.npos) return std::nullopt;
  return Quantity{*number, unit};
}

std::string PercentText(uint32_t percent) { return Decimal(percent) + "%"; }

}  // namespace veyrant
