// Sizes and measures as the details write them, and read back.
#include "rules/quantities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace veyrant {
namespace {

TEST(Quantities, SizesExactOrWithTheirBytes) {
  struct Case {
    uint64_t bytes;
    std::string text;
  };
  const Case cases[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1 KiB"},
      {1536, "1.5 KiB (1536 bytes)"},
      {1048575, "1023.9 KiB (1048575 bytes)"},  // cut, never rounded up to 1024.0
      {uint64_t{16} << 30, "16 GiB"},
      {1000204886016, "931.5 GiB (1000204886016 bytes)"},
      {uint64_t{3} << 50, "3072 TiB"},
      {UINT64_MAX, "16777215.9 TiB (18446744073709551615 bytes)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SizeText(c.bytes), c.text);
    EXPECT_EQ(SizeBytes(c.text), c.bytes) << c.text;
  }
}

TEST(Quantities, OnlyTheirOwnFormsAreRead) {
  for (const char* text :
       {"", "16", "16 GB", "16  GiB", "-1 KiB", "1.5 KiB", "1.4 KiB (1537 bytes)", "2048 bytes",
        "1.5 KiB (1536 bytes", "x (1536 bytes)", "16777216 TiB", "24 100 Mb"})
    EXPECT_FALSE(SizeBytes(text)) << text;
  for (const char* text :
       {"", "2596", "MHz", "2596  MHz", "2596 MHz x", "1.234 Hz", ".5 Hz", "-1 Hz"})
    EXPECT_FALSE(ParseQuantity(text)) << text;
}

TEST(Quantities, CachesWithTheirInstances) {
  EXPECT_EQ(CacheText(32768, 8), "32 KiB, 8 instances");
  EXPECT_EQ(CacheText(16 << 20, 1), "16 MiB");
  EXPECT_EQ(CacheText(1310720, 0), "1.2 MiB (1310720 bytes)");
  const auto read = ParseCacheText("1.2 MiB (1310720 bytes), 4 instances");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bytes, 1310720u);
  EXPECT_EQ(read->instances, 4u);
  EXPECT_EQ(ParseCacheText("16 MiB")->instances, 1u);
  for (const char* text : {"32 KiB, 1 instances", "32 KiB, instances", "32 KiB,8 instances",
                           "32 KiB, 8 cores", "33 KB, 8 instances"})
    EXPECT_FALSE(ParseCacheText(text)) << text;
}

TEST(Quantities, MeasuresWithUpToTwoDecimals) {
  EXPECT_EQ(QuantityText(2596, "MHz"), "2596 MHz");
  EXPECT_EQ(QuantityText(59.94, "Hz"), "59.94 Hz");
  EXPECT_EQ(QuantityText(59.9, "Hz"), "59.9 Hz");
  EXPECT_EQ(QuantityText(59.999, "Hz"), "60 Hz");
  EXPECT_EQ(QuantityText(0, "mWh"), "0 mWh");
  for (const double none : {-1.0, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), 1e15, 1e300})
    EXPECT_EQ(QuantityText(none, "Hz"), "") << none;
  const auto read = ParseQuantity("59.94 Hz");
  ASSERT_TRUE(read);
  EXPECT_DOUBLE_EQ(read->number, 59.94);
  EXPECT_EQ(read->unit, "Hz");
  EXPECT_EQ(PercentText(87), "87%");
}

}  // namespace
}  // namespace veyrant
