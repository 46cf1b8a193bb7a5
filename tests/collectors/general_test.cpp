// [General] through the fake.
#include <gtest/gtest.h>

#include <string>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using namespace std::string_literals;
using testing::FakePlatform;
using testing::Writes;

TEST(GetDateTime, DateThenTimeFromTheUserFormats) {
  FakePlatform os;
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_DateTime),
            "Date = 05.03.2003\r\nTime = 14:07:09\r\n");
  EXPECT_EQ(os.calls, (std::vector<std::string>{"GetDateFormatA", "GetTimeFormatA"}));

  os.answer.GetTimeFormatA = testing::Raises();
  EXPECT_EQ(testing::RunCollector(os, state, Get_DateTime),
            "Date = 05.03.2003\r\nError Get_DateTime\r\n");
  os.answer.GetDateFormatA = testing::FailsWithoutWriting();
  os.answer.GetTimeFormatA = testing::WritesCounted("9:05:00 PM");
  EXPECT_EQ(testing::RunCollector(os, state, Get_DateTime), "Date = \r\nTime = 9:05:00 PM\r\n");
}

TEST(GetComputerName, NameAsTrimNullGivesIt) {
  struct Case {
    testing::BufferCall answer;
    std::string value;
    std::string why;
  };
  const Case cases[] = {
      {Writes("WS01"), "WS01", "plain"},
      {Writes("  WS01  "), "WS01  ", "leading blanks go, blanks before the NUL stay"},
      {Writes("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO", "15 characters"},
      {Writes("NONUL", 1, false), "NONUL", "no NUL: the blanks behind are trimmed"},
      {testing::FailsWithoutWriting(), "", "failure without writing: empty value"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.answer.GetComputerNameA = test.answer;
    ReportState state;
    state.LastComputerName = "EARLIER";
    EXPECT_EQ(testing::RunCollector(os, state, Get_ComputerName),
              "Computer Name = " + test.value + "\r\n")
        << test.why;
    EXPECT_EQ(state.LastComputerName, test.value) << test.why;
  }
}

TEST(GetComputerName, RaisingCallKeepsTheEarlierName) {
  FakePlatform os;
  ReportState state;
  testing::RunCollector(os, state, Get_ComputerName);
  ASSERT_EQ(state.LastComputerName, "WS01");
  os.answer.GetComputerNameA = testing::Raises();
  EXPECT_EQ(testing::RunCollector(os, state, Get_ComputerName), "Error Get_ComputerName\r\n");
  EXPECT_EQ(state.LastComputerName, "WS01");
}

TEST(GetUserName, LongNamesWholeAndFailureEmpty) {
  FakePlatform os;
  ReportState state;
  const std::string longName(254, 'u');
  os.answer.GetUserNameA = Writes(longName);
  EXPECT_EQ(testing::RunCollector(os, state, Get_UserName), "User Name = " + longName + "\r\n");
  os.answer.GetUserNameA = testing::FailsWithoutWriting();
  EXPECT_EQ(testing::RunCollector(os, state, Get_UserName), "User Name = \r\n");
  os.answer.GetUserNameA = testing::Raises();
  EXPECT_EQ(testing::RunCollector(os, state, Get_UserName), "Error Get_UserName\r\n");
}

}  // namespace
}  // namespace veyrant
