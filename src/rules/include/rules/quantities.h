// How the details write sizes and measured quantities, and how a reader
// reads them back: written and read here alone, so the two cannot drift.
// Always a '.' for the decimal point, whatever the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veyrant {

// "512 bytes", "32 KiB", "16 GiB" when the size is a whole number of its
// largest unit; else "465.8 GiB (500107862016 bytes)", so no byte is lost.
std::string SizeText(uint64_t bytes);
// The bytes of a SizeText; nothing for any other text.
std::optional<uint64_t> SizeBytes(std::string_view text);

// A cache: the size of one instance, and how many there are when more than
// one: "32 KiB, 8 instances".
std::string CacheText(uint64_t bytes, uint32_t instances);
struct CacheSize {
  uint64_t bytes = 0;
  uint32_t instances = 1;
};
std::optional<CacheSize> ParseCacheText(std::string_view text);

// A measure and its unit: "2596 MHz", "59.94 Hz", "45200 mWh". Up to two
// decimals, none for a whole number. Empty, so no line, for a measure below
// zero, not finite, or of 10^15 and more.
std::string QuantityText(double value, std::string_view unit);

struct Quantity {
  double number = 0;
  std::string_view unit;
};
// The number and unit of a QuantityText; nothing for any other text.
std::optional<Quantity> ParseQuantity(std::string_view text);

// "87%"; its reader is the one of every percentage.
std::string PercentText(uint32_t percent);

}  // namespace veyrant
