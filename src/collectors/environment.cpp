// [Environment] and [Region Locale].
#include <string_view>

#include "collectors/collectors.h"
#include "platform/platform.h"
#include "platform/win32_values.h"
#include "rules/ansi_buffer.h"
#include "rules/labels.h"
#include "rules/secrets.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

// The string as stored, its secrets hidden: the whole value of a variable
// named like a secret, else the secrets inside the value. The name ends at
// the first "=" after its first character: "=C:=C:\" is named "=C:".
std::string Shown(std::string entry) {
  const auto equals = entry.find('=', 1);
  if (equals == std::string::npos) return entry;
  const std::string_view value = std::string_view(entry).substr(equals + 1);
  if (IsSecretName(std::string_view(entry).substr(0, equals)))
    return entry.substr(0, equals + 1) + std::string(kHidden);
  // Only a URL or a "key=value" pair can hold a secret inside a value.
  if (value.find("://") == std::string_view::npos && value.find('=') == std::string_view::npos)
    return entry;
  return entry.substr(0, equals + 1) + WithoutSecrets(value);
}

constexpr std::size_t kLocaleBuffer = 256;

// One line per item, the value asked before anything is appended.
void ItemLine(Collector& c, std::string_view label, int32_t lctype) {
  const std::string value = Get_LocaleItem(c, lctype);
  c.Append(Line(label, value));
}

// Abbreviated name, TAB, full name: months and days alike.
void NameLines(Collector& c, std::string_view header, int32_t firstAbbrev, int32_t firstFull,
               int32_t count) {
  c.Append(kCrLf);
  c.Append(Line(header, ""));
  for (int32_t i = 0; i < count; ++i) {
    const std::string abbrev = Get_LocaleItem(c, firstAbbrev + i);
    const std::string full = Get_LocaleItem(c, firstFull + i);
    c.Append(Line(abbrev + "\t", full));
  }
}

void CollectEnvironment(Collector& c) {
  // The list ends with the first empty string, written as the blank line
  // above [Region Locale]. The index is as wide as the platform's.
  for (int32_t n = 1;; ++n) {
    const std::string entry = Shown(c.os.GetEnvironmentString(n));
    c.AppendLine(entry, "");
    if (entry.empty()) break;
  }
}

void CollectRegionLocale(Collector& c) {
  ItemLine(c, "Country Name =  ", kLocaleSEngCountry);
  ItemLine(c, "Country Native Name = ", kLocaleSNativeCtryName);
  c.Append(
      Line(labels::Assigned(labels::kLanguageId), PlainDecimal(c.os.GetSystemDefaultLangID())));
  ItemLine(c, "Language Name = ", kLocaleSEngLanguage);
  ItemLine(c, "Language Native Name = ", kLocaleSNativeLangName);
  ItemLine(c, labels::Assigned(labels::kDateFormat), kLocaleSShortDate);
  ItemLine(c, labels::Assigned(labels::kTimeFormat), kLocaleSTimeFormat);
  ItemLine(c, "Thousand Specifier = ", kLocaleSThousand);
  ItemLine(c, "Decimal Specifier = ", kLocaleSDecimal);
  ItemLine(c, "Currency Specifier = ", kLocaleSCurrency);
  ItemLine(c, "Positive Sign = ", kLocaleSPositiveSign);
  ItemLine(c, "Negative Sign =  ", kLocaleSNegativeSign);
  NameLines(c, labels::Header(labels::kMonths), kLocaleSAbbrevMonthName1, kLocaleSMonthName1, 12);
  // Day 1 of these items is Monday.
  NameLines(c, labels::Header(labels::kDays), kLocaleSAbbrevDayName1, kLocaleSDayName1, 7);
}

}  // namespace

const NamedCollector Get_Environment{"Get_Environment", CollectEnvironment};
const NamedCollector Get_RegionLocale{"Get_RegionLocale", CollectRegionLocale};

std::string Get_LocaleItem(Collector& c, int32_t lctype) {
  AnsiBuffer buffer(c.os, kLocaleBuffer, '\0');
  const int32_t count = c.os.GetLocaleInfoA(kLocaleUserDefault, lctype, buffer.Span());
  return buffer.TextOfCountWithNul(c.os, count);
}

}  // namespace veyrant
