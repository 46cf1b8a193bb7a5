// The report as JSON: string escapes, bytes that are not UTF-8, entry shapes.
#include "reading/json.h"

#include <gtest/gtest.h>

#include <optional>

#include "report_fixtures.h"
#include "rules/application.h"

namespace veyrant {
namespace {

using testing::Fixture;

// Control characters, DEL and the C1 range are escaped, other valid UTF-8 is copied as it is, and
// bytes that form no valid sequence become U+FFFD and turn the result to false. The replacement
// goes byte by byte: the cut sequence E2 82 gives two marks, not one for the pair, and F4 90 80 80
// gives four.
TEST(Json, Strings) {
  struct Case {
    const char* why;
    // A std::string rather than a char pointer because one row holds a NUL: built with the
    // explicit length 3, it keeps the zero byte at which a plain literal would end.
    std::string text;
    std::string json;
    // The expected return value, false in just the rows where a byte had to be replaced; escapes
    // alone leave it true.
    bool wellFormed;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // The rows sit on the edges of the ranges: C2 9F is U+009F and still escaped, C2 A0 is U+00A0
  // and copied. JSON demands escapes only below U+0020, so the DEL and C1 rows pin a rule of this
  // writer, not of the format.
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
    // AppendJsonString adds to what the string already holds, so a new one for each row keeps the
    // rows apart.
    std::string out;
    EXPECT_EQ(AppendJsonString(out, c.text), c.wellFormed) << c.why;
    EXPECT_EQ(out, c.json) << c.why;
  }
}

// Typed fields stand beside the value and never replace it, so a reader can still get the report's
// own text. Each row pins a whole entry, which also fixes the order of its fields.
TEST(Json, EntriesOfBothFixtures) {
  struct Case {
    const char* why;
    const char* fixture;
    std::string entry;  // one line of the document
  };
  // The numbers follow from the text: 511 Mb is 511 * 1048576 = 535822336 bytes, and 52:14:07 is
  // 52 * 3600 + 14 * 60 + 7 = 188047 seconds. A space that groups digits is skipped, so "468 435
  // Mb" counts as 468435. The raw field spells the line's bytes in hex, with e9 where the text
  // shows U+FFFD, so nothing is lost by the replacement.
  const Case cases[] = {
      {"label and value", testing::kWindowsReport,
       R"j({"label": "Operating System", "value": "Microsoft Windows XP (Whistler)  Service Pack 2"})j"},
      {"a count, as a number too", testing::kLinuxReport,
       R"j({"label": "Number of procesors", "value": "8", "number": 8})j"},
      {"a negative serial number", testing::kLinuxReport,
       R"j({"label": "File Serial Number", "value": "-1764812394", "number": -1764812394, )j"
       R"j("group": "Drive /:"})j"},
      {"the date by the report's own Date Format", testing::kWindowsReport,
       R"j({"label": "Date", "value": "05/03/2003", "date": "2003-03-05"})j"},
      {"the date in German", testing::kLinuxReport,
       R"j({"label": "Date", "value": "22.12.2026", "date": "2026-12-22"})j"},
      {"the time", testing::kWindowsReport,
       R"j({"label": "Time", "value": "14:07:09", "time": "14:07:09"})j"},
      {"the time since reboot in seconds", testing::kLinuxReport,
       R"j({"label": "Time since reboot", "value": "52:14:07", "seconds": 188047})j"},
      {"No as a boolean", testing::kWindowsReport,
       R"j({"label": "Sound In Device", "value": "No", "boolean": false})j"},
      {"a value written in one with its label", testing::kWindowsReport,
       R"j({"label": "Network present", "value": "Yes", "boolean": true})j"},
      {"memory in bytes", testing::kWindowsReport,
       R"j({"label": "Physical Memory Total", "value": "511 Mb", "bytes": 535822336})j"},
      {"an error line", testing::kWindowsReport, R"j({"error": "Get_FreeResources"})j"},
      {"an environment string, with its name and value", testing::kLinuxReport,
       R"j({"line": "HOME=/home/dana", "name": "HOME", "value": "/home/dana"})j"},
      {"a sub-header", testing::kLinuxReport, R"j({"header": "Months"})j"},
      {"a month in UTF-8", testing::kLinuxReport,
       "{\"line\": \"M\xC3\xA4r\\tM\xC3\xA4rz\", \"group\": \"Months\"}"},
      {"a month in code page 1252 keeps its bytes", testing::kWindowsReport,
       "{\"line\": \"f\xEF\xBF\xBDvr.\\tf\xEF\xBF\xBDvrier\", \"group\": \"Months\", "
       "\"raw\": \"66e976722e0966e97672696572\"}"},
      {"a drive block", testing::kLinuxReport, R"j({"header": "Drive /boot/efi:"})j"},
      {"a drive's line", testing::kLinuxReport,
       R"j({"label": "Total Space", "value": "511 Mb", "bytes": 535822336, "group": "Drive /boot/efi:"})j"},
      {"a size in the millions", testing::kLinuxReport,
       R"j({"label": "HDD Total Size", "value": "468 435 Mb", "bytes": 491189698560, )j"
       R"j("group": "Hard Disk"})j"},
      {"a drive that is not ready", testing::kWindowsReport,
       R"j({"line": "Drive is not ready", "group": "Drive A:"})j"},
      {"a port", testing::kWindowsReport,
       R"j({"line": "IP_10.20.30.41\tPort TCP/IP standard\t(Write Type)"})j"},
      {"an empty value", testing::kLinuxReport, R"j({"label": "User Domain", "value": ""})j"},
  };
  for (const Case& c : cases) {
    const std::string json = ReportJson(ParseReport(Fixture(c.fixture)), false);
    // The line break and six spaces tie the match to the start of an entry's line. The closing
    // brace in the expected text makes a missing or an extra field fail, while the comma after it
    // stays out, as the last entry of a section has none.
    EXPECT_NE(json.find("\n      " + c.entry), std::string::npos) << c.why << "\n" << c.entry;
  }
}

TEST(Json, DocumentFrame) {
  // One entry whose value is an error, and one section without entries. The flag is true although
  // nothing here was redacted: the "redacted" field repeats what the caller says.
  const std::string json =
      ReportJson(ParseReport("[General]\r\nOperating System = Error Get_OperatingSystem\r\n"
                             "\r\n[Ports]\r\n\r\n"),
                 true);
  // The whole document is compared, so any change of layout, spacing or schema number shows up
  // here. Only the version comes from VersionNumber(), which lets a new release pass without an
  // edit.
  EXPECT_EQ(json,
            "{\n"
            "  \"schemaVersion\": 3,\n"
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

// The pictures Windows' locales use for the short date and the time, and
// what no picture can read back.
TEST(Json, DatesAndTimesByTheirPicture) {
  struct Case {
    std::string text, picture;
    // Empty where the text does not fit its picture or names no real date or time; the caller then
    // has no ISO form to write.
    std::optional<std::string> iso;
  };
  // Two-digit years fall into either century: 27 gives 2027 and 99 gives 1999. Text in single
  // quotes in the picture must stand literally in the date. The calendar is checked as well, so 29
  // February passes for 2024 and fails for 2023, and a month written as a name is not read.
  const Case dates[] = {
      {"05/03/2003", "dd/MM/yyyy", "2003-03-05"},
      {"3/5/2003", "M/d/yyyy", "2003-03-05"},
      {"01/03/27", "MM/dd/yy", "2027-01-03"},
      {"31.12.99", "dd.MM.yy", "1999-12-31"},
      {"2026-12-22", "yyyy-MM-dd", "2026-12-22"},
      {"22. 12. 2026", "d. M. yyyy", "2026-12-22"},
      {"22.12.2026 \xD0\xB3.", "dd.MM.yyyy '\xD0\xB3.'", "2026-12-22"},
      {"29/02/2024", "dd/MM/yyyy", "2024-02-29"},
      {"29/02/2023", "dd/MM/yyyy", std::nullopt},
      {"13/13/2003", "dd/MM/yyyy", std::nullopt},
      {"05/03/2003", "", std::nullopt},
      {"5 March 2003", "d MMMM yyyy", std::nullopt},
      {"Error Get_DateTime", "dd/MM/yyyy", std::nullopt},
  };
  for (const Case& c : dates) EXPECT_EQ(IsoDate(c.text, c.picture), c.iso) << c.picture;
  // Twelve is the odd hour of the 12-hour clock: 12:07:09 AM becomes 00:07:09, while 12:07 p stays
  // 12:07. An "h" without "t" leaves the half of the day open and gives nothing. Text left over
  // after the picture fails too, as the seconds do under HH:mm, and seconds absent from the
  // picture are absent from the result.
  const Case times[] = {
      {"14:07:09", "HH:mm:ss", "14:07:09"},
      {"2:07:09 PM", "h:mm:ss tt", "14:07:09"},
      {"12:07:09 AM", "h:mm:ss tt", "00:07:09"},
      {"12:07 p", "hh:mm t", "12:07"},
      {"9.05", "H.mm", "09:05"},
      {"2:07:09", "h:mm:ss", std::nullopt},
      {"25:00:00", "HH:mm:ss", std::nullopt},
      {"14:07:09", "HH:mm", std::nullopt},
  };
  for (const Case& c : times) EXPECT_EQ(IsoTime(c.text, c.picture), c.iso) << c.picture;
}

// A variable's name runs to its first "=", but for the one it begins with,
// as Windows names a drive's folder ("=C:=C:\\").
TEST(Json, EnvironmentNamesAndValues) {
  // The second line begins with "=", so its name runs to the next one and comes out as "=C:". The
  // search for the separator therefore has to start after the first character. EMPTY= still gets a
  // value, the empty string.
  const std::string json =
      ReportJson(ParseReport("[Environment]\r\nA=b=c\r\n=C:=C:\\\r\nEMPTY=\r\n\r\n"), false);
  for (const char* entry : {R"j({"line": "A=b=c", "name": "A", "value": "b=c"})j",
                            R"j({"line": "=C:=C:\\", "name": "=C:", "value": "C:\\"})j",
                            R"j({"line": "EMPTY=", "name": "EMPTY", "value": ""})j"})
    EXPECT_NE(json.find(entry), std::string::npos) << entry << "\n" << json;
}

// The typed fields follow the value's text: an edited or failed line has
// none.
TEST(Json, NoTypedFieldWhereTheTextIsNotOfItsKind) {
  // Each line has a label that would earn a typed field if its text fitted. "12 Gb" does have a
  // number and a unit and still gives no bytes, and a failed processor count gives no number.
  const std::string json = ReportJson(
      ParseReport("[General]\r\nApplication = Veyrant, Version 1.3.12\r\nDate = someday\r\n"
                  "\r\n[Memory]\r\nPhysical Memory Total = lots\r\nPage File Total = 12 Gb\r\n"
                  "\r\n[Sound]\r\nSound Out Device = Maybe\r\n\r\n[CPU]\r\n"
                  "Number of procesors = Error Get_SystemInfo\r\n"),
      false);
  // The keys are searched with their quotes and in lower case, so the label "Date" is not taken
  // for the field "date".
  for (const char* field : {"\"date\"", "\"bytes\"", "\"boolean\"", "\"number\""})
    EXPECT_EQ(json.find(field), std::string::npos) << field;
}

}  // namespace
}  // namespace veyrant
