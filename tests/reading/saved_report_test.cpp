// Saved reports from Windows read in the code page of their own language,
// and the JSON of an earlier version.
#include "reading/saved_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "reading/compare.h"
#include "reading/json.h"
#include "report_fixtures.h"
#include "rules/encoding.h"

namespace veyrant {
namespace {

using testing::Edited;
using testing::Fixture;

std::string AsIs(std::string_view bytes) { return std::string(bytes); }

// Code page 1252 for the bytes the fixtures hold: the euro sign, and the
// letters of Latin-1 where they stand in it.
std::string Cp1252(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(text, byte == 0x80 ? 0x20AC : byte);
  }
  return text;
}

TEST(SavedReport, AnsiCodePagesOfLanguages) {
  struct Case {
    uint32_t languageId;
    std::optional<uint32_t> codePage;
  };
  const Case cases[] = {
      {1036, 1252},          // French
      {1033, 1252},          // English (United States)
      {127, 1252},           // the invariant locale
      {1049, 1251},          // Russian
      {1058, 1251},          // Ukrainian
      {1041, 932},           // Japanese
      {2052, 936},           // Chinese (PRC)
      {4100, 936},           // Chinese (Singapore)
      {1028, 950},           // Chinese (Taiwan)
      {3076, 950},           // Chinese (Hong Kong)
      {1042, 949},           // Korean
      {1045, 1250},          // Polish
      {2074, 1250},          // Serbian in Latin letters
      {3098, 1251},          // Serbian in Cyrillic
      {1032, 1253},          // Greek
      {1055, 1254},          // Turkish
      {1068, 1254},          // Azerbaijani in Latin letters
      {2092, 1251},          // Azerbaijani in Cyrillic
      {1037, 1255},          // Hebrew
      {1025, 1256},          // Arabic
      {1061, 1257},          // Estonian
      {1066, 1258},          // Vietnamese
      {1054, 874},           // Thai
      {1067, std::nullopt},  // Armenian: Unicode only
      {1081, std::nullopt},  // Hindi: Unicode only
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnsiCodePageOfLanguage(c.languageId), c.codePage) << c.languageId;
}

TEST(SavedReport, WindowsTextInTheCodePageOfItsLanguage) {
  const std::string windows = Fixture(testing::kWindowsReport);  // code page 1252, French
  const std::string linux = Fixture(testing::kLinuxReport);
  struct Case {
    const char* why;
    std::string bytes;
    uint32_t codePage;  // asked for and used; 0: read by fromAnsi alone
  };
  const Case cases[] = {
      {"a French report from Windows", windows, 1252},
      {"its Language ID says which code page",
       Edited(windows, "Language ID = 1036", "Language ID = 1049"), 1251},
      {"a language without one", Edited(windows, "Language ID = 1036", "Language ID = 1067"), 0},
      {"no Language ID line", Edited(windows, "Language ID = 1036", "Language = 1036"), 0},
      {"UTF-8 needs none", Edited(linux, "Linux 6.1.0-18-amd64", "Microsoft Windows 10"), 0},
      {"a byte order mark needs none", "\xEF\xBB\xBF" + Cp1252(windows), 0},
      {"a report from another system", Edited(linux, "User Name = dana", "User Name = d\xE9na"), 0},
      {"its JSON, the bytes in raw", ReportJson(ParseReport(windows), false), 1252},
      {"its JSON of schema 1", Fixture(testing::kWindowsReportSchema1), 1252},
      {"the JSON of a report in UTF-8", ReportJson(ParseReport(Cp1252(windows)), false), 0},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> asked;
    const std::optional<SavedReport> saved =
        ReadSavedReport(c.bytes, AsIs, [&](uint32_t codePage, std::string_view bytes) {
          asked.push_back(codePage);
          return std::optional<std::string>(Cp1252(bytes));
        });
    ASSERT_TRUE(saved) << c.why;
    EXPECT_EQ(saved->codePage, c.codePage) << c.why;
    EXPECT_EQ(asked, c.codePage == 0 ? std::vector<uint32_t>() : std::vector<uint32_t>{c.codePage})
        << c.why;
    EXPECT_TRUE(IsUtf8(saved->document.Text()) || c.codePage == 0) << c.why;
  }
  const auto french = ReadSavedReport(windows, AsIs, [](uint32_t, std::string_view bytes) {
    return std::optional<std::string>(Cp1252(bytes));
  });
  ASSERT_TRUE(french);
  EXPECT_EQ(french->languageId, 1036u);
  for (const char* line : {"Menu D\xC3\xA9marrer\r\n", "Currency Specifier = \xE2\x82\xAC\r\n"})
    EXPECT_NE(french->document.Text().find(line), std::string::npos) << line;

  // The system's own reading already gave that text: nothing to tell.
  const auto same = ReadSavedReport(windows, Cp1252, [](uint32_t, std::string_view bytes) {
    return std::optional<std::string>(Cp1252(bytes));
  });
  ASSERT_TRUE(same);
  EXPECT_EQ(same->codePage, 0u);
  // A system without that code page leaves the bytes as they were.
  const auto none = ReadSavedReport(
      windows, AsIs, [](uint32_t, std::string_view) { return std::optional<std::string>(); });
  ASSERT_TRUE(none);
  EXPECT_EQ(none->codePage, 0u);
  EXPECT_EQ(none->document.Text(), windows);
}

TEST(SavedReport, NotesSayWhichFileWasReadHow) {
  const DecodedFile file{"ws07.txt", 1252, 1036};
  EXPECT_EQ(DecodedNote(file),
            "# \"ws07.txt\": a Windows report, read in code page 1252 (its Language ID 1036)");
  std::string json;
  AppendDecodedJson(json, {});
  EXPECT_EQ(json, "");
  const DecodedFile files[] = {file, {"\"odd\".txt", 1251, 1049}};
  AppendDecodedJson(json, files);
  EXPECT_EQ(
      json,
      ",\n  \"decoded\": [{\"file\": \"ws07.txt\", \"codePage\": 1252, \"languageId\": 1036}, "
      "{\"file\": \"\\\"odd\\\".txt\", \"codePage\": 1251, \"languageId\": 1049}]");
}

// The JSON an earlier version saved (schema 1: no typed fields, environment
// strings as bare lines) reads as the report it was made from, and as the
// same report's JSON of today.
TEST(SavedReport, JsonOfSchemaOneStillReads) {
  const std::string text = Fixture(testing::kWindowsReport);
  const auto older = ReadSavedReport(Fixture(testing::kWindowsReportSchema1), AsIs);
  const auto today = ReadSavedReport(ReportJson(ParseReport(text), false), AsIs);
  ASSERT_TRUE(older && today);
  EXPECT_EQ(older->Text(), today->Text());
  EXPECT_EQ(CompareReports(ParseReport(text), *older, true), std::vector<std::string>());
}

}  // namespace
}  // namespace veyrant
