// [Resources], [CPU] and [Memory] through the fake.
#include <gtest/gtest.h>

#include <string>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakePlatform;

// The fake's answer for the resource meter throws unless a test replaces it, so the first run
// stands for a machine without the library.
TEST(GetFreeResources, PercentagesAsTheyComeAndTheMissingLibrary) {
  FakePlatform os;
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_FreeResources), "Error Get_FreeResources\r\n")
      << "no resource-meter library: the error line alone";

  // The selector is also the index into the answers. The three different values tie System to 0,
  // GDI to 1 and User to 2, and the recorded list proves the order of the calls. The values 100
  // and -5 show that a percentage is printed without being clamped.
  std::vector<int32_t> selectors;
  os.answer.MyGetFreeSystemResources32 = [&](int32_t selector) {
    selectors.push_back(selector);
    const int32_t answers[] = {0, 100, -5};
    return answers[selector];
  };
  EXPECT_EQ(testing::RunCollector(os, state, Get_FreeResources),
            "Free System Resources = 0%\r\nFree GDI Resources = 100%\r\n"
            "Free User Resources = -5%\r\n");
  EXPECT_EQ(selectors, (std::vector<int32_t>{0, 1, 2}));

  // Selector 1 fails after the System line is out: that line stays, the error follows, and
  // selector 2 gets no line.
  os.answer.MyGetFreeSystemResources32 = [](int32_t selector) -> int32_t {
    if (selector == 1) throw RuntimeError("entry point gone");
    return 87;
  };
  EXPECT_EQ(testing::RunCollector(os, state, Get_FreeResources),
            "Free System Resources = 87%\r\nError Get_FreeResources\r\n");
}

TEST(GetSystemInfo, TypeAndCountInPlainDigits) {
  struct Case {
    int32_t type, processors;
    std::string expected;
  };
  const Case cases[] = {
      {586, 1, "Processor type = 586\r\nNumber of procesors = 1\r\n"},
      {8664, 16, "Processor type = 8664\r\nNumber of procesors = 16\r\n"},  // no grouping
      {0, 0, "Processor type = 0\r\nNumber of procesors = 0\r\n"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.answer.GetSystemInfo = [&](SystemInfo& s) {
      s.dwProcessorType = test.type;
      s.dwNumberOfProcessors = test.processors;
    };
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_SystemInfo), test.expected);
  }
  FakePlatform os;
  os.answer.GetSystemInfo = [](SystemInfo&) { throw RuntimeError("not offered"); };
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_SystemInfo), "Error Get_SystemInfo\r\n");
}

// Bytes are divided by 1048576 and rounded to the nearest whole number, not cut off: 4294967295 is
// just under 4096 Mb and shows as "4 096", while 536330240 is 511.48 and shows as "511". Thousands
// are set apart by a blank.
TEST(GetTotalMemory, BytesInWholeMegabytes) {
  struct Case {
    uint64_t bytes;
    std::string shown;
    std::string why;
  };
  const Case cases[] = {
      {536330240, "511", "511.48 Mb, no blank in front"},
      {2147483648, "2 048", "2 GiB"},
      {4294967295, "4 096", "the largest 32-bit count"},
      {6442450944, "6 144", "6 GiB: past 32 bits"},
      {1099511627776, "1 048 576", "1 TiB: more digits than the pattern, grouped on"},
      {0, "0", "zero"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.answer.GlobalMemoryStatusEx = [&](MemoryStatus& m) { m.ullTotalPhys = test.bytes; };
    ReportState state;
    const std::string text = testing::RunCollector(os, state, Get_TotalMemory);
    // Just the first line is compared, since the case fills in the physical total alone. Without a
    // line end, find gives npos, npos + 1 is 0, and the empty text fails the comparison.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "Physical Memory Total = " + test.shown + " Mb\r\n")
        << test.why;
  }
}

// Six different values, so a swapped pair of fields shows. The record is filled with the page file
// before the virtual memory, but the report prints virtual first: 5 and 6 come before 3 and 4.
TEST(GetTotalMemory, RowsComePhysicalVirtualPageFile) {
  FakePlatform os;
  constexpr uint64_t kMb = 1048576;
  os.answer.GlobalMemoryStatusEx = [](MemoryStatus& m) {
    m.ullTotalPhys = 1 * kMb;
    m.ullAvailPhys = 2 * kMb;
    m.ullTotalPageFile = 3 * kMb;
    m.ullAvailPageFile = 4 * kMb;
    m.ullTotalVirtual = 5 * kMb;
    m.ullAvailVirtual = 6 * kMb;
  };
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_TotalMemory),
            "Physical Memory Total = 1 Mb\r\nPhysical Memory Available = 2 Mb\r\n"
            "Virtual Memory Total = 5 Mb\r\nVirtual Memory Available = 6 Mb\r\n"
            "Page File Total = 3 Mb\r\nPage File Available = 4 Mb\r\n");
  // The memory call fails before a line is written, so the error stands alone.
  os.answer.GlobalMemoryStatusEx = [](MemoryStatus&) { throw RuntimeError("not offered"); };
  EXPECT_EQ(testing::RunCollector(os, state, Get_TotalMemory), "Error Get_TotalMemory\r\n");
}

}  // namespace
}  // namespace veyrant
