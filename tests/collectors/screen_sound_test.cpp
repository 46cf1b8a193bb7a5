// [Screen] and [Sound] through the fake.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakePlatform;

TEST(GetScreen, AdapterNameThenModeOfTheDefaultDisplay) {
  struct Case {
    std::function<int32_t(DisplayDevice&)> device;
    std::string expected;
    std::string why;
  };
  const std::string longName(127, 'n');
  // Makes an answer that writes the given name and reports success. The name is captured by copy
  // because the answer outlives this call's parameter, and size() + 1 copies the closing NUL too:
  // 127 characters take 128 bytes.
  auto named = [](const std::string& name) {
    return [=](DisplayDevice& d) {
      std::memcpy(d.DeviceString.data(), name.c_str(), name.size() + 1);
      return 1;
    };
  };
  // The fake's default display mode. The cases replace the adapter answer alone, so these two
  // lines follow whether or not an adapter was named.
  const std::string mode = "Resolution = 1024x768\r\nBits per pixel = 32\r\n";
  const Case cases[] = {
      {named("NVIDIA GeForce2 MX"), "Device = NVIDIA GeForce2 MX\r\n" + mode, "usual adapter"},
      {named(longName), "Device = " + longName + "\r\n" + mode, "127 characters, all of them"},
      {named(" Trailing  "), "Device =  Trailing  \r\n" + mode, "blanks stay"},
      {named(""), "Device = \r\n" + mode, "an empty name"},
      {[](DisplayDevice&) { return 0; }, mode, "no adapter named: no Device line"},
      {[](DisplayDevice&) -> int32_t { throw RuntimeError("not offered"); }, "Error Get_Screen\r\n",
       "no display operation at all"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.answer.EnumDisplayDevicesA = [&](const char*, uint32_t, DisplayDevice& d, uint32_t) {
      return test.device(d);
    };
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_Screen), test.expected) << test.why;
  }
}

// Win32 expects the caller to put the record's size in its first call, so the answers note the
// size fields as they arrive. Both return 0 and write nothing: the Device line is dropped, but the
// mode lines are still printed with the zeros the record started with.
TEST(GetScreen, RecordsAreSizedAndAFailedModeShowsZeros) {
  FakePlatform os;
  uint32_t cb = 0;
  uint16_t dmSize = 0;
  os.answer.EnumDisplayDevicesA = [&](const char*, uint32_t, DisplayDevice& d, uint32_t) {
    cb = d.cb;
    return 0;
  };
  os.answer.EnumDisplaySettingsA = [&](const char*, uint32_t, DevMode& m) {
    dmSize = m.dmSize;
    return 0;
  };
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_Screen),
            "Resolution = 0x0\r\nBits per pixel = 0\r\n");
  EXPECT_EQ(cb, 424u);
  EXPECT_EQ(dmSize, 124u);
}

// A count becomes Yes or No, so 3 devices read the same as 1. Output is asked and written before
// input: when output fails the error stands alone, and when input fails the output line is kept.
TEST(GetSoundDevice, PresenceOnlyAndFailures) {
  struct Case {
    std::function<uint32_t()> out, in;
    std::string expected;
  };
  const Case cases[] = {
      {[] { return 3u; }, [] { return 0u; }, "Sound Out Device = Yes\r\nSound In Device = No\r\n"},
      {[] { return 0u; }, [] { return 1u; }, "Sound Out Device = No\r\nSound In Device = Yes\r\n"},
      {testing::Raises(), [] { return 1u; }, "Error Get_SoundDevice\r\n"},
      {[] { return 1u; }, testing::Raises(), "Sound Out Device = Yes\r\nError Get_SoundDevice\r\n"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.answer.waveOutGetNumDevs = test.out;
    os.answer.waveInGetNumDevs = test.in;
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_SoundDevice), test.expected);
  }
}

}  // namespace
}  // namespace veyrant
