// [Ports] through the fake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakePlatform;
using testing::FakePort;

// The type is a set of bits: 1 Write, 2 Read, 4 Redirected, 8 Net Attached, and the texts are
// joined from the lowest bit up, so 3 gives "(Write Type)(Read Type)". Outside 1 to 15 the text is
// "(Unknown Type)": 17 is 16 + 1, and its set Write bit does not count.
TEST(GetPorts, OneLinePerPortWithItsTypeText) {
  struct Case {
    std::vector<FakePort> ports;
    std::string expected;
    std::string why;
  };
  const Case cases[] = {
      {{}, "", "no ports: no lines"},
      {{{"LPT1:", "Local Port", "Local Port", 1}},
       "LPT1:\tLocal Port\t(Write Type)\r\n",
       "a printer port"},
      {{{"IP_10.0.0.9", "Standard TCP/IP Port", "", 8}},
       "IP_10.0.0.9\t\t(Net Attached Type)\r\n",
       "an empty description leaves two TABs"},
      {{{"COM1:", "Local Port", "Local Port", 3}, {"X:", "m", "d", 2}, {"Y:", "m", "d", 4}},
       "COM1:\tLocal Port\t(Write Type)(Read Type)\r\nX:\td\t(Read Type)\r\nY:\td\t(Redirected "
       "Type)\r\n",
       "combined bits in bit order"},
      {{{"ALL:", "m", "d", 15}},
       "ALL:\td\t(Write Type)(Read Type)(Redirected Type)(Net Attached Type)\r\n",
       "every bit"},
      {{{"LPT1:", "m", "d", 1}, {"ODD:", "m", "d", 0}, {"BIG:", "m", "d", 17}},
       "LPT1:\td\t(Write Type)\r\nODD:\td\t(Unknown Type)\r\nBIG:\td\t(Unknown Type)\r\n",
       "other values never take the text of the port before"},
      {{{"Z:", "m", "d", 1}, {"A:", "m", "d", 1}},
       "Z:\td\t(Write Type)\r\nA:\td\t(Write Type)\r\n",
       "the spooler's order, not sorted"},
      {{{"", "m", "d", 1, true}}, "\td\t(Write Type)\r\n", "a null name is empty text"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.ports = test.ports;
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_Ports), test.expected) << test.why;
    // The fake adds one in HeapAlloc and takes one off in HeapFree, so zero means the block came
    // back, also for the empty list.
    EXPECT_EQ(os.heapBlocksLive, 0) << test.why;
  }
}

// The first EnumPortsA call has no buffer and returns the size needed, the second fills the block
// of that size. The exact call list would show a second allocation or a missing release.
TEST(GetPorts, TwoSpoolerCallsOverOneHeapBlock) {
  FakePlatform os;
  ReportState state;
  testing::RunCollector(os, state, Get_Ports);
  EXPECT_EQ(os.calls,
            (std::vector<std::string>{"EnumPortsA", "HeapAlloc", "EnumPortsA", "HeapFree"}));
  // The fake stores nullopt for a null server name, so this comparison can tell a null pointer
  // from an empty string.
  EXPECT_EQ(os.portServers, (std::vector<std::optional<std::string>>{"", ""}))
      << "the local spooler as an empty name, not a null pointer";
  Collector c{os, state};
  const std::vector<PortEntry> table = Get_PortList(c, "");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1].Name, os.ports[1].name) << "the table in the spooler's order";
}

TEST(GetPorts, ListAsLongAsTheSpoolersAnswer) {
  FakePlatform os;
  os.ports.clear();
  // P1 to P102, so a table of a fixed hundred entries would lose the last two.
  for (int i = 1; i <= 102; ++i) os.ports.push_back({"P" + std::to_string(i), "m", "d", 1});
  ReportState state;
  const std::string text = testing::RunCollector(os, state, Get_Ports);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 102);
  EXPECT_TRUE(text.ends_with("P102\td\t(Write Type)\r\n"));

  // Same fake and same state on purpose: rows kept in the state from the run with 102 ports would
  // show up behind P1.
  os.ports.resize(1);
  EXPECT_EQ(testing::RunCollector(os, state, Get_Ports), "P1\td\t(Write Type)\r\n")
      << "nothing of the longer run is left";
}

TEST(GetPorts, FailuresReleaseTheBlock) {
  FakePlatform os;
  ReportState state;
  testing::RunCollector(os, state, Get_Ports);
  // The fake still reports the size it needs when this flag is set, so the collector has allocated
  // its block by the time the call that should fill it fails.
  os.portsSecondCallFails = true;
  EXPECT_EQ(testing::RunCollector(os, state, Get_Ports), "")
      << "a failed spooler: no lines, and no port of the run before is kept";
  EXPECT_EQ(os.heapBlocksLive, 0);

  os.portsSecondCallFails = false;
  // The throw comes while port texts are being converted, with the heap block in use. Lines of
  // other ports would appear before the error if output were mixed with conversion.
  os.answer.FromAnsi = [](std::string_view bytes) -> std::string {
    if (bytes.starts_with("COM1:")) throw RuntimeError("cannot convert");
    return std::string(bytes);
  };
  EXPECT_EQ(testing::RunCollector(os, state, Get_Ports), "Error Get_Ports\r\n")
      << "the list is taken whole before any line";
  EXPECT_EQ(os.heapBlocksLive, 0);
}

TEST(PtrToString, NullEmptyAndLong) {
  FakePlatform os;
  ReportState state;
  Collector c{os, state};
  EXPECT_EQ(PtrToString(c, nullptr), "");
  EXPECT_EQ(PtrToString(c, ""), "");
  const std::string longText(300, 'p');
  EXPECT_EQ(PtrToString(c, longText.c_str()), longText);
  // The second byte of this pair, 0x41, is also ASCII "A", so converting byte by byte would leave
  // a stray letter instead of one character.
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  EXPECT_EQ(PtrToString(c, "\x81\x41"), "\xC3\x84") << "converted from the code page";
}

}  // namespace
}  // namespace veyrant
