// [Region Locale] under locales the test compiles itself, against `locale`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "linux/linux_platform.h"
#include "platform/win32_values.h"
#include "run_program.h"
#include "shell.h"

namespace veyrant {
namespace {

using testing::Output;
using testing::Shell;

// Checks the platform's locale answers against a table of expected names and against what the
// system's `locale` and `date` commands print. The parameterized tests take one table row at a
// time: the fixture selects that locale for the process, creates the platform object, and the test
// compares its answers with the row or with a command run under the same LOCPATH and LC_ALL. Two
// tests start the report program instead and read its output or its loader's log. The selected
// locale belongs to the whole process, so the fixture puts "C" back after each test.
struct LocaleCase {
  const char* name;
  uint16_t langId;
  const char* country;
  const char* nativeCountry;
  const char* language;
  const char* nativeLanguage;
  // Both pictures are compared as raw bytes, without FromAnsi. That works in the KOI8-R row too,
  // because they are plain ASCII.
  const char* shortDate;
  const char* time;
};

// The names are program text, so the two Russian rows expect the same strings although their
// locales use different character sets. A new row also needs its locale compiled into the
// VEYRANT_TEST_LOCPATH folder, or setlocale fails in SetUp.
const LocaleCase kLocales[] = {
    {"en_US.UTF-8", 1033, "United States", "United States", "English", "English", "MM/dd/yyyy",
     "hh:mm:ss tt"},
    {"de_DE.UTF-8", 1031, "Germany", "Deutschland", "German", "Deutsch", "dd.MM.yyyy", "HH:mm:ss"},
    {"ru_RU.UTF-8", 1049, "Russia", "Россия", "Russian", "русский", "dd.MM.yyyy", "HH:mm:ss"},
    // A character set that is not UTF-8: the texts come in it.
    {"ru_RU.KOI8-R", 1049, "Russia", "Россия", "Russian", "русский", "dd.MM.yyyy", "HH:mm:ss"},
    // The Buddhist era's year, 543 ahead: written whole, as the date shows it.
    {"th_TH.UTF-8", 1054, "Thailand", "ไทย", "Thai", "ไทย", "dd/MM/yyyy", "HH:mm:ss"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LocaleCase. Without it a failing parameter would be printed as the raw bytes of its pointers.
void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {
protected:
  // The order matters: setlocale looks in LOCPATH, so the variable is set first, and the platform
  // object is created only once the locale is in force. A skip or a failed assertion here keeps
  // the test body from running with a null os_.
  void SetUp() override {
    const char* folder = std::getenv("VEYRANT_TEST_LOCPATH");
    if (folder == nullptr) GTEST_SKIP() << "run through ctest, which compiles the locales";
    locpath_ = folder;
    setenv("LOCPATH", folder, 1);
    ASSERT_NE(std::setlocale(LC_ALL, GetParam().name), nullptr) << GetParam().name;
    os_ = std::make_unique<LinuxPlatform>();
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }

  // What `locale` prints, in the locale's own character set.
  std::string Locale(const std::string& arguments) {
    return Output("LOCPATH='" + locpath_ + "' LC_ALL=" + GetParam().name + " locale " + arguments);
  }
  // Cuts the text between the first and the last double quote of the `locale -k` line. For
  // territory="Germany" the quotes are at 10 and 18, so 7 characters are taken from 11. An empty
  // value gives an empty string.
  std::string Keyword(const std::string& keyword) {
    std::string line = Locale("-k " + keyword);
    const auto quote = line.find('"');
    return line.substr(quote + 1, line.rfind('"') - quote - 1);
  }
  // An item as bytes of the locale's character set, and as program text.
  std::string Item(int32_t lctype) {
    std::vector<char> buffer(256, '\0');
    // The count includes the terminating zero, hence the count - 1 below; a count of 1 is a valid
    // empty item. A count of 0 or less fails the test but still returns a string, since a function
    // with a return value cannot use ASSERT.
    const int32_t count = os_->GetLocaleInfoA(1024, lctype, buffer);
    EXPECT_GT(count, 0) << lctype;
    return count > 0 ? std::string(buffer.data(), static_cast<std::size_t>(count - 1))
                     : std::string();
  }
  std::string ItemText(int32_t lctype) { return os_->FromAnsi(Item(lctype)); }

  std::string locpath_;
  // Held by pointer so that construction can wait until SetUp has selected the locale.
  std::unique_ptr<LinuxPlatform> os_;
};

// Empty fields between separators are kept, while a closing semicolon adds no item: "a;;b;" gives
// "a", "" and "b".
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ';');) items.push_back(item);
  return items;
}

TEST_P(LocaleTest, LanguageIdAndNamesFromIcu) {
  const LocaleCase& c = GetParam();
  EXPECT_EQ(os_->GetSystemDefaultLangID(), c.langId);
  EXPECT_EQ(ItemText(veyrant::kLocaleSEngCountry), c.country);
  EXPECT_EQ(ItemText(veyrant::kLocaleSNativeCtryName), c.nativeCountry);
  EXPECT_EQ(ItemText(veyrant::kLocaleSEngLanguage), c.language);
  EXPECT_EQ(ItemText(veyrant::kLocaleSNativeLangName), c.nativeLanguage);
  // The C library's own English name of the country agrees.
  EXPECT_EQ(Keyword("territory"), c.country);
}

// Beside a display's helper a report asks ICU in a helper of its own: the
// same names and language id, and the report's process never loads ICU
// (the loader names every library it maps; a helper writes nothing).
TEST_P(LocaleTest, BesideADisplayTheReportAsksIcuInAHelper) {
  const LocaleCase& c = GetParam();
  // `env -i` empties the environment, so just the variables named here reach the program, whatever
  // display or locale the test itself runs under.
  const std::string run = "env -i LOCPATH='" + locpath_ + "' LC_ALL=" + c.name +
                          " DISPLAY=:97530 LD_DEBUG=files " + VEYRANT_EXE + " --report";
  // The redirections work left to right: stderr goes to the captured output first, then stdout
  // alone is discarded. The other order would lose both.
  const std::string loads = Shell(run + " 2>&1 >/dev/null").out;
  // Guards the next check, which an empty log would pass without proving anything.
  EXPECT_NE(loads.find("file=libc.so"), std::string::npos) << "the loader spoke";
  EXPECT_EQ(loads.find("file=libicuuc"), std::string::npos) << loads;
  const std::string report = Shell(run + " 2>/dev/null").out;
  for (const std::string& line :
       {"Country Name =  " + std::string(c.country), "Language ID = " + std::to_string(c.langId),
        "Language Name = " + std::string(c.language)})
    EXPECT_NE(report.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << report;
}

TEST_P(LocaleTest, PicturesInTheWindowsForm) {
  EXPECT_EQ(Item(veyrant::kLocaleSShortDate), GetParam().shortDate) << Keyword("d_fmt");
  EXPECT_EQ(Item(veyrant::kLocaleSTimeFormat), GetParam().time) << Keyword("t_fmt");
}

TEST_P(LocaleTest, SeparatorsCurrencyAndSigns) {
  // Both sides are bytes in the locale's own character set, so no conversion is needed, and a sign
  // the locale leaves empty must be empty in both.
  EXPECT_EQ(Item(veyrant::kLocaleSThousand), Keyword("thousands_sep"));
  EXPECT_EQ(Item(veyrant::kLocaleSDecimal), Keyword("decimal_point"));
  EXPECT_EQ(Item(veyrant::kLocaleSCurrency), Keyword("currency_symbol"));
  EXPECT_EQ(Item(veyrant::kLocaleSPositiveSign), Keyword("positive_sign"));
  EXPECT_EQ(Item(veyrant::kLocaleSNegativeSign), Keyword("negative_sign"));
}

TEST_P(LocaleTest, MonthsAndDaysMondayFirst) {
  // alt_mon holds the month names as they stand alone; in Russian they differ from the forms used
  // inside a date.
  const auto months = Split(Locale("alt_mon"));
  const auto shortMonths = Split(Locale("ab_alt_mon"));
  ASSERT_EQ(months.size(), 12u);
  ASSERT_EQ(shortMonths.size(), 12u);
  for (int32_t m = 0; m < 12; ++m) {
    // Relies on the twelve month constants being consecutive, as the day constants below must be
    // for seven days.
    EXPECT_EQ(Item(veyrant::kLocaleSMonthName1 + m), months[static_cast<std::size_t>(m)]);
    EXPECT_EQ(Item(veyrant::kLocaleSAbbrevMonthName1 + m),
              shortMonths[static_cast<std::size_t>(m)]);
  }
  const auto days = Split(Locale("day"));  // Sunday first
  const auto shortDays = Split(Locale("abday"));
  ASSERT_EQ(days.size(), 7u);
  for (int32_t d = 0; d < 7; ++d) {
    // The platform counts from Monday, `locale` from Sunday: d = 0 reads index 1 (Monday) and d =
    // 6 wraps to index 0 (Sunday).
    const auto sundayFirst = static_cast<std::size_t>((d + 1) % 7);
    EXPECT_EQ(Item(veyrant::kLocaleSDayName1 + d), days[sundayFirst]);
    EXPECT_EQ(Item(veyrant::kLocaleSAbbrevDayName1 + d), shortDays[sundayFirst]);
  }
}

TEST_P(LocaleTest, DateOfTodayAsDatePrintsIt) {
  const std::string command = "LOCPATH='" + locpath_ + "' LC_ALL=" + GetParam().name + " date +%x";
  // Asked before and after the platform's own call, so that a change of day in between still
  // leaves one matching answer.
  const std::string before = Output(command);
  std::vector<char> buffer(256, '\0');
  const int32_t count = os_->GetDateFormatA(buffer);
  const std::string after = Output(command);
  ASSERT_GT(count, 0);
  const std::string date(buffer.data(), static_cast<std::size_t>(count - 1));
  EXPECT_TRUE(date == before || date == after) << date << " " << before;  // midnight
}

// The Date line and the Date Format line agree on the year: as many digits
// as the picture has y's.
TEST_P(LocaleTest, DatesYearHasTheDigitsItsPictureSays) {
  std::vector<char> buffer(256, '\0');
  const int32_t count = os_->GetDateFormatA(buffer);
  ASSERT_GT(count, 0);
  const std::string date(buffer.data(), static_cast<std::size_t>(count - 1));
  const std::string picture = Item(veyrant::kLocaleSShortDate);
  const auto ys = static_cast<std::size_t>(std::count(picture.begin(), picture.end(), 'y'));
  std::size_t longest = 0;
  // Finds the longest run of digits. Day and month have at most two, so a four-digit year decides
  // the result: 31.12.2024 gives 4, 31.12.24 gives 2.
  for (std::size_t i = 0, run = 0; i < date.size(); ++i) {
    // The cast is needed because bytes above 127, as in KOI8-R or UTF-8 text, may be negative as
    // char, which isdigit does not accept.
    run = std::isdigit(static_cast<unsigned char>(date[i])) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(longest, ys == 2 ? std::size_t{2} : std::size_t{4}) << date << " beside " << picture;
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<LocaleCase>& test) {
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // names must be unique: ru_RU.KOI8-R becomes ru_RU_KOI8_R, distinct
                           // from ru_RU_UTF_8.
                           std::string name = test.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(LocaleC, TheInvariantLocale) {
  std::setlocale(LC_ALL, "C");
  LinuxPlatform os;
  EXPECT_EQ(os.GetSystemDefaultLangID(), 127);
  std::vector<char> buffer(256, '\0');
  // 17 characters and the terminating zero make 18; the language text below has one character
  // more.
  EXPECT_EQ(os.GetLocaleInfoA(1024, veyrant::kLocaleSEngCountry, buffer), 18);
  EXPECT_STREQ(buffer.data(), "Invariant Country");
  EXPECT_EQ(os.GetLocaleInfoA(1024, veyrant::kLocaleSNativeLangName, buffer), 19);
  EXPECT_STREQ(buffer.data(), "Invariant Language");
}

// Locales whose time picture has the zone, which Windows has no picture
// for: the report's line drops it and the blank that parted it from the
// rest. Compiled here, as the fixture's set has none.
TEST(ZoneInTheTimePicture, GoesWithItsBlank) {
  const std::filesystem::path dir = testing::TempFolder("zone-locales");
  const struct Case {
    const char* locale;
    const char* picture;  // as `locale t_fmt` gives it
  } cases[] = {{"en_IN", "%I:%M:%S %p %Z"}, {"ar_EG", "%Z %I:%M:%S %p"}};
  // The zone stands last in one picture and first in the other, so the blank to drop is once
  // before it and once after it. Both must end as the same hh:mm:ss tt.
  for (const Case& c : cases) {
    const std::string name = std::string(c.locale) + ".UTF-8";
    Shell("localedef -i " + std::string(c.locale) + " -f UTF-8 '" + (dir / name).string() +
          "' >/dev/null 2>&1");
    // localedef's messages and exit status are ignored, so this is the check that the locale
    // exists: without it `locale` would fall back to the C locale's picture, which matches neither
    // case.
    ASSERT_EQ(Output("LOCPATH='" + dir.string() + "' LC_ALL=" + name + " locale t_fmt"), c.picture)
        << "the locale did not compile";
    const testing::Outcome r = testing::RunProgram({VEYRANT_EXE, "--report"}, [&] {
      setenv("LOCPATH", dir.c_str(), 1);
      setenv("LC_ALL", name.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    });
    ASSERT_TRUE(r.finished) << c.locale;
    EXPECT_NE(r.out.find("\r\nTime Format = hh:mm:ss tt\r\n"), std::string::npos)
        << c.locale << ":\n"
        << testing::Section(r.out, "[Region Locale]");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace veyrant
