// The report as JSON: string escapes, bytes that are not UTF-8, entry shapes.
#include "reading/json.h"

#include <gtest/gtest.h>

#include "report_fixtures.h"
#include "rules/application.h"

namespace veyrant {
namespace {

using testing::Fixture;

TEST(Json, Strings) {
  struct Case {
    const char* why;
    std::string text;
    std::string json;
    bool wellFormed;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain text", "Veyrant", "\"Veyrant\"", true},
      {"quote and backslash", "say \"\\\\WS01\"", "\"say \\\"\\\\\\\\WS01\\\"\"", true},
      {"TAB, CR and LF", "a\tb\r\n", "\"a\\tb\\r\\n\"", true},
      {"other controls and NUL", std::string("\x01\x1F\0", 3), "\"\\u0001\\u001f\\u0000\"", true},
      {"DEL and a C1 control", "\x7F\xC2\x85", "\"\\u007f\\u0085\"", true},
      {"the last C1 control, then a no-break space", "\xC2\x9F\xC2\xA0", "\"\\u009f\xC2\xA0\"",
       true},
      {"two, three and four bytes", "M\xC3\xA4r \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"M\xC3\xA4r \xE2\x82\xAC \xF0\x9F\x98\x80\"", true},
      {"code page 1252 bytes", "\xE9t\xE9", "\"" + fffd + "t" + fffd + "\"", false},
      {"overlong slash", "\xC0\xAF", "\"" + fffd + fffd + "\"", false},
      {"an encoded surrogate", "\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\"", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\"", false},
      {"cut in the middle", "\xE2\x82", "\"" + fffd + fffd + "\"", false},
      {"a stray continuation byte", "a\x80z", "\"a" + fffd + "z\"", false},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(AppendJsonString(out, c.text), c.wellFormed) << c.why;
    EXPECT_EQ(out, c.json) << c.why;
  }
}

TEST(Json, EntriesOfBothFixtures) {
  struct Case {
    const char* why;
    const char* fixture;
    std::string entry;  // one line of the document
  };
  const Case cases[] = {
      {"label and value", testing::kWindowsReport,
       R"j({"label": "Operating System", "value": "Microsoft Windows XP (Whistler)  Service Pack 2"})j"},
      {"the label's own spelling", testing::kLinuxReport,
       R"j({"label": "Number of procesors", "value": "8"})j"},
      {"an error line", testing::kWindowsReport, R"j({"error": "Get_FreeResources"})j"},
      {"an environment string", testing::kLinuxReport, R"j({"line": "HOME=/home/dana"})j"},
      {"a sub-header", testing::kLinuxReport, R"j({"header": "Months"})j"},
      {"a month in UTF-8", testing::kLinuxReport,
       "{\"line\": \"M\xC3\xA4r\\tM\xC3\xA4rz\", \"group\": \"Months\"}"},
      {"a month in code page 1252 keeps its bytes", testing::kWindowsReport,
       "{\"line\": \"f\xEF\xBF\xBDvr.\\tf\xEF\xBF\xBDvrier\", \"group\": \"Months\", "
       "\"raw\": \"66e976722e0966e97672696572\"}"},
      {"a drive block", testing::kLinuxReport, R"j({"header": "Drive /boot/efi:"})j"},
      {"a drive's line", testing::kLinuxReport,
       R"j({"label": "Total Space", "value": "511 Mb", "group": "Drive /boot/efi:"})j"},
      {"a drive that is not ready", testing::kWindowsReport,
       R"j({"line": "Drive is not ready", "group": "Drive A:"})j"},
      {"a port", testing::kWindowsReport,
       R"j({"line": "IP_10.20.30.41\tPort TCP/IP standard\t(Write Type)"})j"},
      {"an empty value", testing::kLinuxReport, R"j({"label": "User Domain", "value": ""})j"},
  };
  for (const Case& c : cases) {
    const std::string json = ReportJson(ParseReport(Fixture(c.fixture)), false);
    EXPECT_NE(json.find("\n      " + c.entry), std::string::npos) << c.why << "\n" << c.entry;
  }
}

TEST(Json, DocumentFrame) {
  const std::string json =
      ReportJson(ParseReport("[General]\r\nOperating System = Error Get_OperatingSystem\r\n"
                             "\r\n[Ports]\r\n\r\n"),
                 true);
  EXPECT_EQ(json,
            "{\n"
            "  \"schemaVersion\": 1,\n"
            "  \"application\": {\"name\": \"Veyrant\", \"version\": \"" +
                VersionNumber() +
                "\"},\n"
                "  \"redacted\": true,\n"
                "  \"sections\": [\n"
                "    {\"name\": \"General\", \"entries\": [\n"
                "      {\"label\": \"Operating System\", \"error\": \"Get_OperatingSystem\"}\n"
                "    ]},\n"
                "    {\"name\": \"Ports\", \"entries\": []}\n"
                "  ]\n"
                "}\n");
}

}  // namespace
}  // namespace veyrant
