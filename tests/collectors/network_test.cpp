// [Network] through the fake.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakePlatform;

TEST(GetNetworked, NoNetworkIsOneLineAndNoFurtherCall) {
  FakePlatform os;
  os.systemMetrics[63] = 0;
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_Networked), "Network present = No\r\n");
  EXPECT_EQ(os.calls, std::vector<std::string>{"GetSystemMetrics"});
}

TEST(GetNetworked, SixLinesForAnyNonZeroAnswer) {
  for (int32_t network : {1, 0x8001, -1}) {
    FakePlatform os;
    os.systemMetrics[63] = network;
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_Networked),
              "Network present = Yes\r\nIP Addres = 192.168.0.5\r\nIP Host Name = ws01\r\n"
              "Net User Name = Administrator\r\nUser Domain = WORKGROUP\r\n"
              "Logon Server = \\\\WS01\r\n")
        << network;
    EXPECT_EQ(os.Count("WSAStartup"), 2) << "started and cleaned up in each procedure";
    EXPECT_EQ(os.wsaCleanups, 2);
  }
}

TEST(GetIPAddress, AddressBytesAndHostName) {
  struct Case {
    std::optional<std::vector<uint8_t>> address;
    testing::BufferCall hostName;
    std::string expected;
    std::string why;
  };
  const Case cases[] = {
      {std::vector<uint8_t>{10, 0, 0, 1}, testing::Writes("ws01", 0),
       "IP Addres = 10.0.0.1\r\nIP Host Name = ws01\r\n", "no padding"},
      {std::vector<uint8_t>{192, 168, 0, 100}, testing::Writes("ws01", 0),
       "IP Addres = 192.168.0.100\r\nIP Host Name = ws01\r\n", "three digits"},
      {std::vector<uint8_t>{255, 255, 255, 254}, testing::Writes(" Ws 01 ", 5),
       "IP Addres = 255.255.255.254\r\nIP Host Name =  Ws 01 \r\n",
       "bytes unsigned; the name untrimmed, any result but -1 is success"},
      {std::nullopt, testing::Writes("ws01", 0), "IP Addres = \r\nIP Host Name = ws01\r\n",
       "a name without an address"},
      {std::vector<uint8_t>{}, testing::Writes("ws01", 0),
       "IP Addres = \r\nIP Host Name = ws01\r\n", "a record with no address"},
      {std::vector<uint8_t>{10, 0, 0, 1}, testing::Writes("ws01", -1),
       "IP Addres = \r\nIP Host Name = \r\n", "gethostname fails: both empty"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.hostAddress = test.address;
    os.answer.gethostname = test.hostName;
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_IPAddress), test.expected) << test.why;
    EXPECT_EQ(os.wsaCleanups, 2) << test.why;
  }
}

TEST(GetIPAddress, AnAddressIsNeverReadPastItsFourBytes) {
  struct Case {
    int16_t claimed;
    std::string address;
    std::string why;
  };
  const Case cases[] = {
      {4, "10.0.0.1", "an IPv4 address"},
      {16, "10.0.0.1", "an IPv6 length over an IPv4 address"},
      {32767, "10.0.0.1", "the largest claim"},
      {2, "10.0", "a shorter claim is taken as it is"},
      {-1, "", "a negative claim is no bytes"},
  };
  for (const auto& test : cases) {
    // A record whose h_length may claim more than the four bytes of its
    // address.
    std::array<char, 4> address{10, 0, 0, 1};
    std::array<char*, 2> list{address.data(), nullptr};
    HostEnt host;
    host.h_addrtype = 2;
    host.h_length = test.claimed;
    host.h_addr_list = list.data();
    FakePlatform os;
    os.answer.gethostbyname = [&](const char*) { return &host; };
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_IPAddress),
              "IP Addres = " + test.address + "\r\nIP Host Name = ws01\r\n")
        << test.why;
  }
}

TEST(GetIPAddress, WinsockIsCleanedUpOnEveryPathAfterAStart) {
  ReportState state;
  {
    FakePlatform os;
    std::size_t bufferSize = 0;
    os.answer.gethostname = [&](std::span<char> b) {
      bufferSize = b.size();
      return testing::Writes("ws01", -1)(b);
    };
    testing::RunCollector(os, state, Get_IPAddress);
    EXPECT_EQ(bufferSize, 256u);
    EXPECT_EQ(os.Count("gethostbyname"), 0) << "no lookup without a name";
  }
  {
    FakePlatform os;
    os.answer.WSAStartup = [](uint16_t, WsaData&) { return 10091; };  // WSASYSNOTREADY
    testing::RunCollector(os, state, Get_IPAddress);
    EXPECT_EQ(os.wsaCleanups, 0) << "nothing to clean up after a failed start";
  }
  {
    FakePlatform os;
    os.answer.gethostbyname = testing::Raises("resolver gone");
    EXPECT_EQ(testing::RunCollector(os, state, Get_IPAddress), "Error Get_IPAddress\r\n");
    EXPECT_EQ(os.wsaCleanups, 1) << "cleaned up on the failing path";
  }
  {
    FakePlatform os;
    int32_t names = 0;
    os.answer.gethostname = [&](std::span<char> b) -> int32_t {
      if (++names == 2) throw RuntimeError("gone");
      return testing::Writes("ws01", 0)(b);
    };
    EXPECT_EQ(testing::RunCollector(os, state, Get_IPAddress),
              "IP Addres = 192.168.0.5\r\nError Get_IPAddress\r\n");
    EXPECT_EQ(os.wsaCleanups, 2);
  }
}

TEST(GetNetworked, EachInnerCollectorTrapsItsOwnError) {
  FakePlatform os;
  os.answer.gethostbyname = testing::Raises("resolver gone");
  os.answer.WNetGetUserA = testing::Raises();
  os.environment = {"LOGONSERVER=\\\\DC1"};
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_Networked),
            "Network present = Yes\r\nError Get_IPAddress\r\nError Get_NetUserName\r\n"
            "User Domain = \r\nLogon Server = \\\\DC1\r\n");

  os.systemMetrics.clear();
  EXPECT_EQ(testing::RunCollector(os, state, Get_Networked), "Error Get_Networked\r\n");
}

TEST(GetNetUserName, TrimNullOfTheBuffer) {
  struct Case {
    testing::BufferCall answer;
    std::string expected;
  };
  const Case cases[] = {
      {testing::Writes("Administrator"), "Administrator"},
      {testing::Writes("  bob  "), "bob  "},
      {testing::FailsWithoutWriting(1203), ""},  // ERROR_NO_NET_OR_BAD_PATH, nothing written
  };
  for (const auto& test : cases) {
    FakePlatform os;
    std::string seen;
    os.answer.WNetGetUserA = [&](const char*, std::span<char> b, uint32_t&) {
      seen.assign(b.begin(), b.end());
      return test.answer(b);
    };
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_NetUserName),
              "Net User Name = " + test.expected + "\r\n");
    EXPECT_EQ(seen, std::string(255, ' ') + '\0') << "255 blanks and a NUL";
  }
}

}  // namespace
}  // namespace veyrant
