// A report with the details, as the reading tools take it: typed JSON, items
// matched by their block, identities hidden, the JSON read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reading/compare.h"
#include "reading/json.h"
#include "reading/redact.h"
#include "reading/report_document.h"
#include "reading/saved_report.h"
#include "report_fixtures.h"

namespace veyrant {
namespace {

using testing::Edited;
using testing::Fixture;
using testing::kLinuxReport;
using testing::WithDetails;

// Runs a report with the hardware details through the reading tools one after another: to JSON and
// back, through the comparison, and through the redaction. The tests start from the text built
// here, the Linux fixture with the details added, and change single lines of it with Edited. Item
// blocks are the common thread: a header such as "Disk /dev/sda:" followed by lines indented with
// a tab, which become a "group" in JSON and a part of the key in the comparison.
std::string Detailed() { return WithDetails(Fixture(kLinuxReport)); }

TEST(DetailsReading, JsonTypesSizesMeasuresCachesAndItems) {
  const std::string json = ReportJson(ParseReport(Detailed()), false);
  // Each entry is a whole JSON object up to its closing brace, so a member too many fails as well.
  // Sizes are turned into bytes: 48 KiB is 48 * 1024 = 49152, for one cache and not for all 8, and
  // a cache without a count has 1 instance. A disk's bytes come from the brackets, as 476.9 GiB is
  // rounded. "Yes" becomes a boolean, but "Offline" stays text.
  for (
      const char* entry : {
          R"j({"label": "Cores", "value": "12", "number": 12})j",
          R"j({"label": "Base Clock", "value": "2100 MHz", "number": 2100, "unit": "MHz"})j",
          R"j({"label": "L1 Data Cache", "value": "48 KiB, 8 instances", "bytes": 49152, "instances": 8})j",
          R"j({"label": "L3 Cache", "value": "18 MiB", "bytes": 18874368, "instances": 1})j",
          R"j({"header": "Adapter 0000:00:02.0:"})j",
          R"j({"label": "Refresh Rate", "value": "59.94 Hz", "number": 59.94, "unit": "Hz", "group": "Output eDP-1:"})j",
          R"j({"label": "Scale", "value": "150%", "percent": 150, "group": "Output eDP-1:"})j",
          R"j({"label": "Size", "value": "476.9 GiB (512110190592 bytes)", "bytes": 512110190592, "group": "Disk /dev/nvme0n1:"})j",
          R"j({"label": "Health", "value": "90%", "percent": 90, "group": "Battery BAT0:"})j",
          R"j({"label": "Full Capacity", "value": "51280 mWh", "number": 51280, "unit": "mWh", "group": "Battery BAT0:"})j",
          R"j({"label": "Secure Boot", "value": "Yes", "boolean": true})j",
          R"j({"label": "Power Adapter", "value": "Offline"})j",
      })
    EXPECT_NE(json.find(entry), std::string::npos) << entry << "\n" << json;
  // A value that is not of its kind keeps its text alone.
  const std::string odd = ReportJson(
      ParseReport(Edited(Detailed(), "Base Clock = 2100 MHz", "Base Clock = fast")), false);
  // The object closes right after the value, so there must be no "number" or "unit" for a clock
  // that is not a measure.
  EXPECT_NE(odd.find(R"j({"label": "Base Clock", "value": "fast"})j"), std::string::npos);
}

TEST(DetailsReading, JsonReadsBackToTheSameText) {
  const std::string text = Detailed();
  // Writes the report as JSON and turns that into report text again.
  const auto back = ReportTextFromJson(ReportJson(ParseReport(text), false));
  ASSERT_TRUE(back);
  // True keeps the self-changing lines in the comparison, so they must come back too.
  EXPECT_EQ(CompareReports(ParseReport(text), ParseReport(*back), true),
            std::vector<std::string>());
  // The comparison goes by keys and would not notice lost layout, so the blank line, the header
  // and the tab are checked here in the text itself.
  EXPECT_NE(back->find("\r\nDisk /dev/sda:\r\n\tModel = Cruzer Blade\r\n"), std::string::npos)
      << "the items' blocks as they were";
}

TEST(DetailsReading, CompareMatchesItemsByTheirBlock) {
  const std::string before = Detailed();
  // The stick moved to another device name and the other disk grew.
  const std::string after =
      Edited(Edited(before, "Disk /dev/sda:", "Disk /dev/sdb:"),
             "Size = 476.9 GiB (512110190592 bytes)", "Size = 931.5 GiB (1000204886016 bytes)");
  const auto lines = CompareReports(ParseReport(before), ParseReport(after), false);
  // Joined into one text so that each check below can search it and print it whole when it fails.
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_NE(all.find("[Disks] Disk /dev/nvme0n1: Size: 476.9 GiB (512110190592 bytes) -> 931.5 "
                     "GiB (1000204886016 bytes)"),
            std::string::npos)
      << all;
  // The serial number is the same before and after, but the header is part of the key. A disk
  // under a new device name is therefore removed and added line by line, not matched by its
  // serial.
  EXPECT_NE(all.find("- [Disks] Disk /dev/sda: Serial = 4C530001230522100212"), std::string::npos);
  EXPECT_NE(all.find("+ [Disks] Disk /dev/sdb: Serial = 4C530001230522100212"), std::string::npos);
  // The battery's charge changes by itself.
  const auto drained = CompareReports(
      ParseReport(before), ParseReport(Edited(before, "Charge = 87%", "Charge = 40%")), false);
  // The message is evaluated only when the check fails, which means the list is not empty and
  // front() is valid.
  EXPECT_TRUE(drained.empty()) << drained.front();
}

TEST(DetailsReading, RedactionHidesTheHardwareIdentitiesWherevereTheyStand) {
  // The machine's serial also stands in a variable a vendor tool set.
  const std::string text = Edited(Detailed(), "LANG=", "OEM_SERIAL=PF3XYZ12\r\nLANG=");
  const std::string redacted = RedactReport(text);
  // Searches the whole redacted text, so one copy left in any line fails, such as the serial in
  // the OEM_SERIAL variable.
  for (const char* identity : {"PF3XYZ12", "6a1b2c3d-4e5f-11ec-8f00-a1b2c3d4e5f6", "S64KNX0T412345",
                               "4C530001230522100212"})
    EXPECT_EQ(redacted.find(identity), std::string::npos) << identity;
  // The same value gets the same placeholder wherever it stands, and the two disks' serials are
  // numbered to stay distinct. The maker and the kind of disk identify no machine and must stay.
  for (const char* line :
       {"Serial Number = <machine-serial>\r\n", "UUID = <machine-uuid>\r\n",
        "OEM_SERIAL=<machine-serial>\r\n", "\tSerial = <disk-serial-1>\r\n",
        "\tSerial = <disk-serial-2>\r\n", "Maker = LENOVO\r\n", "\tKind = NVMe\r\n"})
    EXPECT_NE(redacted.find(line), std::string::npos) << line;
}

// Names that are also the details' own words leave those words alone.
TEST(DetailsReading, RedactionKeepsTheDetailsOwnWordsWhateverTheMachineIsCalled) {
  struct Case {
    const char* computer;
    // Lines that must come through unchanged although they contain the computer's name.
    std::vector<const char*> kept;
  };
  // Each name is a word that the details use for something else: a unit, a state, a kind or a
  // vendor. Replacing the name wherever it occurs would, for a machine called GiB, destroy each
  // size.
  const Case cases[] = {
      {"None", {"Virtual Machine = None\r\n", "Container = None\r\n"}},
      {"USB", {"\tKind = USB\r\n"}},
      {"GiB", {"\tSize = 476.9 GiB (512110190592 bytes)\r\n"}},
      {"MHz", {"Base Clock = 2100 MHz\r\n"}},
      {"Intel",
       {"\tVendor = Intel Corporation\r\n", "Model = 12th Gen Intel(R) Core(TM) i7-1260P"}},
      {"Discharging", {"\tState = Discharging\r\n"}},
      {"UEFI", {"Boot Mode = UEFI\r\n"}},
  };
  for (const Case& c : cases) {
    const std::string redacted = RedactReport(Edited(Detailed(), "Computer Name = kestrel",
                                                     std::string("Computer Name = ") + c.computer));
    // The name must be hidden on its own line; without this check, a redaction that did nothing
    // would pass the ones below.
    EXPECT_NE(redacted.find("Computer Name = <computer>"), std::string::npos) << c.computer;
    for (const char* line : c.kept)
      EXPECT_NE(redacted.find(line), std::string::npos) << c.computer << ": " << line;
  }
}

}  // namespace
}  // namespace veyrant
