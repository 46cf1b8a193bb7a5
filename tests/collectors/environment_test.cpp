// [Environment] and [Region Locale] through the fake.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakePlatform;

TEST(GetEnvironment, StringsAsStoredThenTheEmptyLine) {
  struct Case {
    std::vector<std::string> environment;
    std::string expected;
    std::string why;
  };
  const Case cases[] = {
      {{}, "\r\n", "empty environment: only the closing empty line"},
      {{"A=1", "B=2", "C=3"}, "A=1\r\nB=2\r\nC=3\r\n\r\n", "three strings in their order"},
      {{"=C:=C:\\WINDOWS", "Z=b=c", " X = y "},
       "=C:=C:\\WINDOWS\r\nZ=b=c\r\n X = y \r\n\r\n",
       "nothing split, trimmed or sorted"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.environment = test.environment;
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_Environment), test.expected) << test.why;
  }
}

TEST(GetEnvironment, SecretValuesAreHiddenOtherNamesShown) {
  struct Case {
    std::string name;
    bool hidden;
  };
  const Case cases[] = {
      {"PASSWORD", true},
      {"db_password", true},
      {"PASSWD", true},
      {"GPG_PASSPHRASE", true},
      {"CLIENT_SECRET", true},
      {"GITHUB_TOKEN", true},
      {"npm_config__authToken", true},
      {"GIT_CREDENTIALS", true},
      {"OPENAI_API_KEY", true},
      {"STRIPE_APIKEY", true},
      {"AWS_ACCESS_KEY_ID", true},
      {"SSH_PRIVATE_KEY_FILE", true},
      {"signing_key", true},
      {"AZURE_DEVOPS_PAT", true},
      // Names that only look close: they must stay readable.
      {"PATH", false},
      {"KEYBOARD", false},
      {"XKB_DEFAULT_LAYOUT", false},
      {"SSH_AUTH_SOCK", false},
      {"KEY", false},
      {"PATHEXT", false},
      {"PWD", false},
      {"KEYS_DIR", false},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.environment = {"BEFORE=1", test.name + "=s3cr=et", "AFTER=2"};
    ReportState state;
    const std::string shown = test.hidden ? "<hidden>" : "s3cr=et";
    EXPECT_EQ(testing::RunCollector(os, state, Get_Environment),
              "BEFORE=1\r\n" + test.name + "=" + shown + "\r\nAFTER=2\r\n\r\n")
        << test.name;
  }
}

TEST(GetEnvironment, LongListsAreWholeAndFailureDropsTheEmptyLine) {
  FakePlatform os;
  os.environment.clear();
  for (int i = 0; i < 40000; ++i) os.environment.push_back("V" + std::to_string(i) + "=x");
  ReportState state;
  const std::string text = testing::RunCollector(os, state, Get_Environment);
  EXPECT_TRUE(text.ends_with("V39999=x\r\n\r\n")) << "past a 16-bit index, no error line";

  os.answer.GetEnvironmentString = [](int32_t n) -> std::string {
    if (n == 3) throw RuntimeError("environment gone");
    return "S" + std::to_string(n) + "=1";
  };
  EXPECT_EQ(testing::RunCollector(os, state, Get_Environment),
            "S1=1\r\nS2=1\r\nError Get_Environment\r\n");
}

// The locale items of one machine, by item type.
std::map<int32_t, std::string> EnglishUs() {
  std::map<int32_t, std::string> items = {{4098, "United States"},
                                          {8, "United States"},
                                          {4097, "English"},
                                          {4, "English"},
                                          {31, "M/d/yyyy"},
                                          {4099, "h:mm:ss tt"},
                                          {15, ","},
                                          {14, "."},
                                          {20, "$"},
                                          {80, ""},
                                          {81, "-"}};
  const char* const months[] = {"January",   "February", "March",    "April",
                                "May",       "June",     "July",     "August",
                                "September", "October",  "November", "December"};
  const char* const days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                              "Friday", "Saturday", "Sunday"};
  for (int32_t m = 0; m < 12; ++m) {
    items[56 + m] = months[m];
    items[68 + m] = std::string(months[m]).substr(0, 3);
  }
  for (int32_t d = 0; d < 7; ++d) {
    items[42 + d] = days[d];
    items[49 + d] = std::string(days[d]).substr(0, 3);
  }
  return items;
}

TEST(GetRegionLocale, ItemsMonthsAndDaysInOrder) {
  FakePlatform os;
  os.localeItems = EnglishUs();
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_RegionLocale),
            "Country Name =  United States\r\n"
            "Country Native Name = United States\r\n"
            "Language ID = 1033\r\n"
            "Language Name = English\r\n"
            "Language Native Name = English\r\n"
            "Date Format = M/d/yyyy\r\n"
            "Time Format = h:mm:ss tt\r\n"
            "Thousand Specifier = ,\r\n"
            "Decimal Specifier = .\r\n"
            "Currency Specifier = $\r\n"
            "Positive Sign = \r\n"
            "Negative Sign =  -\r\n"
            "\r\n[Months]\r\n"
            "Jan\tJanuary\r\nFeb\tFebruary\r\nMar\tMarch\r\nApr\tApril\r\nMay\tMay\r\n"
            "Jun\tJune\r\nJul\tJuly\r\nAug\tAugust\r\nSep\tSeptember\r\nOct\tOctober\r\n"
            "Nov\tNovember\r\nDec\tDecember\r\n"
            "\r\n[Days]\r\n"
            "Mon\tMonday\r\nTue\tTuesday\r\nWed\tWednesday\r\nThu\tThursday\r\n"
            "Fri\tFriday\r\nSat\tSaturday\r\nSun\tSunday\r\n");

  // Abbreviated before full name; each buffer 256 NULs.
  std::vector<int32_t> asked;
  os.answer.GetLocaleInfoA = [&](uint32_t, int32_t lctype, std::span<char> b) {
    asked.push_back(lctype);
    EXPECT_EQ(std::string(b.begin(), b.end()), std::string(256, '\0'));
    return 0;
  };
  testing::RunCollector(os, state, Get_RegionLocale);
  ASSERT_EQ(asked.size(), 11u + 24u + 14u);
  EXPECT_EQ(std::vector<int32_t>(asked.begin(), asked.begin() + 13),
            (std::vector<int32_t>{4098, 8, 4097, 4, 31, 4099, 15, 14, 20, 80, 81, 68, 56}));
  EXPECT_EQ(std::vector<int32_t>(asked.end() - 2, asked.end()), (std::vector<int32_t>{55, 48}));
}

TEST(GetRegionLocale, EveryItemFailingStillWritesEveryLine) {
  FakePlatform os;
  os.answer.GetLocaleInfoA = [](uint32_t, int32_t, std::span<char>) { return 0; };
  os.answer.GetSystemDefaultLangID = [] { return uint16_t{65535}; };
  ReportState state;
  std::string expected =
      "Country Name =  \r\nCountry Native Name = \r\nLanguage ID = 65535\r\nLanguage Name = \r\n"
      "Language Native Name = \r\nDate Format = \r\nTime Format = \r\nThousand Specifier = \r\n"
      "Decimal Specifier = \r\nCurrency Specifier = \r\nPositive Sign = \r\nNegative Sign =  \r\n"
      "\r\n[Months]\r\n";
  for (int i = 0; i < 12; ++i) expected += "\t\r\n";
  expected += "\r\n[Days]\r\n";
  for (int i = 0; i < 7; ++i) expected += "\t\r\n";
  EXPECT_EQ(testing::RunCollector(os, state, Get_RegionLocale), expected);
}

TEST(GetRegionLocale, CountCutsCodePageBytes) {
  FakePlatform os;
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  // "Äあ" is 4 bytes in the code page, 2 characters, 5 bytes of UTF-8.
  os.localeItems = {{4098, "\x81\x41\x82\xA0"}, {14, "."}};
  ReportState state;
  const std::string text = testing::RunCollector(os, state, Get_RegionLocale);
  EXPECT_TRUE(text.starts_with("Country Name =  \xC3\x84\xE3\x81\x82\r\n")) << text;
  EXPECT_NE(text.find("\r\nDecimal Specifier = .\r\n"), std::string::npos)
      << "a count of 2 is one character";
}

TEST(GetRegionLocale, ErrorKeepsTheLinesBeforeIt) {
  FakePlatform os;
  os.localeItems = EnglishUs();
  os.answer.GetLocaleInfoA = [&](uint32_t, int32_t lctype, std::span<char> b) -> int32_t {
    if (lctype == 58) throw RuntimeError("locale gone");  // March, full name
    const auto it = os.localeItems.find(lctype);
    return testing::WritesCounted(it->second)(b);
  };
  ReportState state;
  const std::string text = testing::RunCollector(os, state, Get_RegionLocale);
  EXPECT_TRUE(
      text.ends_with("[Months]\r\nJan\tJanuary\r\nFeb\tFebruary\r\nError Get_RegionLocale\r\n"))
      << text;
}

}  // namespace
}  // namespace veyrant
