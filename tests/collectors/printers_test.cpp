// [Printers] through the fake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakePlatform;
using testing::FakePrinterData;

// Printers P1/D1, P2/D2 and so on, numbered from 1 like the report's lines. A count of 0 gives an
// empty list.
std::vector<FakePrinterData> Numbered(int count) {
  std::vector<FakePrinterData> printers;
  for (int i = 1; i <= count; ++i)
    printers.push_back({"P" + std::to_string(i), "D" + std::to_string(i)});
  return printers;
}

TEST(GetPrinters, NumberedLinesOrNotFound) {
  struct Case {
    std::vector<FakePrinterData> printers;
    // Left null, the case runs on the fake's own answer, which wraps the printers above.
    std::function<std::vector<std::unique_ptr<Printer>>()> collection;  // set: replaces the list
    std::string expected;
    std::string why;
  };
  std::vector<FakePrinterData> thirdFails = Numbered(4);
  thirdFails[2].failing = true;
  std::string ten;
  for (int i = 1; i <= 10; ++i)
    ten += "Printer(" + std::to_string(i) + ") = P" + std::to_string(i) + "  (D" +
           std::to_string(i) + ")\r\n";
  const Case cases[] = {
      {{}, nullptr, "Printer is not found\r\n", "no printers"},
      {{{"HP LaserJet 4", "HP LaserJet 4"}, {"Fax", "Microsoft Fax"}},
       nullptr,
       "Printer(1) = HP LaserJet 4  (HP LaserJet 4)\r\nPrinter(2) = Fax  (Microsoft Fax)\r\n",
       "two, in the collection's order"},
      {Numbered(10), nullptr, ten, "9 and 10 each in as many digits as they need"},
      {{{"", ""}}, nullptr, "Printer(1) =   ()\r\n", "empty values untouched"},
      {thirdFails, nullptr,
       "Printer(1) = P1  (D1)\r\nPrinter(2) = P2  (D2)\r\nError Get_Printers\r\n",
       "a property fails: earlier lines stay, no later printer"},
      {{},
       testing::Raises("no printers collection"),
       "Error Get_Printers\r\n",
       "a collection that cannot be walked: no \"not found\" line"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.printers = test.printers;
    // Assigned only when set, because calling an empty std::function throws bad_function_call, and
    // the cases with a plain list would then end in the error line.
    if (test.collection) os.answer.Printers = test.collection;
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_Printers), test.expected) << test.why;
  }
}

}  // namespace
}  // namespace veyrant
