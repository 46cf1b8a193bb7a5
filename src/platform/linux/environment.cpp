// [Region Locale]: the user's locale as the C library resolves it; its names
// and its Windows language id from ICU, its pictures, separators and names
// from the C library.
#include <langinfo.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <cctype>
#include <clocale>
#include <string>

#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "platform/win32_values.h"
#include "posix/dynamic_library.h"

namespace veyrant {

namespace lx {

namespace {

// ICU, opened only when a locale other than C is asked about.
struct Icu {
  DynamicLibrary lib{VEYRANT_SONAME_ICU};
  VEYRANT_BOUND(getLCID, lib, uloc_getLCID);
  VEYRANT_BOUND(displayCountry, lib, uloc_getDisplayCountry);
  VEYRANT_BOUND(displayLanguage, lib, uloc_getDisplayLanguage);
  VEYRANT_BOUND(toUtf8, lib, u_strToUTF8);
  bool ok = lib.Complete();
};

const Icu& IcuLibrary() {
  static const Icu icu;
  return icu;
}

enum class Part { kCountry, kLanguage };

// A name of the locale in English or in its own language.
std::optional<std::string> IcuName(Part part, const std::string& id, const std::string& inLocale) {
  const Icu& icu = IcuLibrary();
  if (!icu.ok) return std::nullopt;
  UChar name[256];
  UErrorCode status = U_ZERO_ERROR;
  const auto call = part == Part::kCountry ? icu.displayCountry : icu.displayLanguage;
  const int32_t length = call(id.c_str(), inLocale.c_str(), name, 256, &status);
  // A name ICU does not have comes back as the code itself.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0) return std::nullopt;
  char utf8[1024];
  int32_t written = 0;
  status = U_ZERO_ERROR;
  icu.toUtf8(utf8, sizeof utf8, &written, name, length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return std::string(utf8, static_cast<std::size_t>(written));
}

// The locale a category uses, as setlocale resolved LC_ALL, LC_* and LANG.
std::string CategoryName(int category) {
  const char* name = std::setlocale(category, nullptr);
  return name == nullptr ? std::string() : std::string(name);
}

void FlushLiteral(std::string& out, std::string& literal) {
  if (literal.empty()) return;
  bool quote = false;
  for (const char c : literal) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u) || u >= 0x80 || c == '\'') quote = true;
  }
  if (quote) {
    out += '\'';
    for (const char c : literal) out += c == '\'' ? std::string("''") : std::string(1, c);
    out += '\'';
  } else {
    out += literal;
  }
  literal.clear();
}

std::string_view NlItem(nl_item item) {
  const char* text = ::nl_langinfo(item);
  return text == nullptr ? std::string_view() : std::string_view(text);
}

// Standalone names where the locale has them (the nominative of Russian
// months), else the ordinary ones.
std::string_view MonthName(int index, bool abbreviated) {
#ifdef ALTMON_1
  const std::string_view alt =
      NlItem(static_cast<nl_item>(abbreviated ? _NL_ABALTMON_1 + index : ALTMON_1 + index));
  if (!alt.empty()) return alt;
#endif
  return NlItem(static_cast<nl_item>(abbreviated ? ABMON_1 + index : MON_1 + index));
}

// The Windows picture of each strftime conversion that has one, padded and
// with glibc's "-" flag; week numbers and zones have none.
struct Picture {
  char conversion;
  const char* padded;
  const char* unpadded;
};

constexpr Picture kPictures[] = {
    {'d', "dd", "d"},
    {'e', "d", "d"},
    {'m', "MM", "M"},
    {'y', "yy", "yy"},
    {'Y', "yyyy", "yyyy"},
    {'b', "MMM", "MMM"},
    {'h', "MMM", "MMM"},
    {'B', "MMMM", "MMMM"},
    {'a', "ddd", "ddd"},
    {'A', "dddd", "dddd"},
    {'H', "HH", "H"},
    {'k', "H", "H"},
    {'I', "hh", "h"},
    {'l', "h", "h"},
    {'M', "mm", "m"},
    {'S', "ss", "s"},
    {'p', "tt", "tt"},
    {'P', "tt", "tt"},
    {'D', "MM/dd/yy", "MM/dd/yy"},
    {'F', "yyyy-MM-dd", "yyyy-MM-dd"},
    {'T', "HH:mm:ss", "HH:mm:ss"},
    {'R', "HH:mm", "HH:mm"},
};

const Picture* PictureOf(char conversion) {
  for (const Picture& p : kPictures)
    if (p.conversion == conversion) return &p;
  return nullptr;
}

// Months and days: four runs of item types.
std::optional<std::string_view> CalendarName(int32_t lctype) {
  auto in = [&](int32_t first, int32_t count) -> std::optional<int32_t> {
    if (lctype < first || lctype >= first + count) return std::nullopt;
    return lctype - first;
  };
  if (const auto m = in(kLocaleSMonthName1, 12)) return MonthName(*m, false);
  if (const auto m = in(kLocaleSAbbrevMonthName1, 12)) return MonthName(*m, true);
  // Windows counts the days from Monday, the C library from Sunday.
  if (const auto d = in(kLocaleSDayName1, 7))
    return NlItem(static_cast<nl_item>(DAY_1 + (*d + 1) % 7));
  if (const auto d = in(kLocaleSAbbrevDayName1, 7))
    return NlItem(static_cast<nl_item>(ABDAY_1 + (*d + 1) % 7));
  return std::nullopt;
}

// A conversion of a strftime picture, its flags and width read.
struct Conversion {
  char letter;
  std::size_t at;  // the letter's place in the picture
  bool unpadded;   // glibc's "-" and "_" flags
  bool era;        // the E modifier
};

// The conversion whose flags begin at `from`, behind its "%".
std::optional<Conversion> ReadConversion(std::string_view format, std::size_t from) {
  std::size_t i = from;
  bool unpadded = false;
  while (i < format.size() && std::string_view("-_0^#").find(format[i]) != std::string_view::npos) {
    if (format[i] == '-' || format[i] == '_') unpadded = true;
    ++i;
  }
  while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
  bool era = false;
  if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) era = format[i++] == 'E';
  if (i >= format.size()) return std::nullopt;
  return Conversion{format[i], i, unpadded, era};
}

// The characters "%%", "%n" and "%t" stand for.
std::optional<char> TextOf(char letter) {
  switch (letter) {
    case '%':
      return '%';
    case 'n':
      return '\n';
    case 't':
      return '\t';
    default:
      return std::nullopt;
  }
}

// The Windows picture of a conversion; empty where Windows has none.
std::string PictureFor(const Conversion& conversion, std::string_view ampm) {
  // The year of the locale's era (Thai 2569) is written whole, as Windows
  // writes the year of a Buddhist calendar.
  if (conversion.era && conversion.letter == 'y') return "yyyy";
  if (conversion.letter == 'r')
    return ampm.find("%r") == std::string_view::npos ? WindowsPicture(ampm, {}) : std::string();
  const Picture* p = PictureOf(conversion.letter);
  if (p == nullptr) return {};
  return conversion.unpadded ? p->unpadded : p->padded;
}

}  // namespace

std::string WindowsPicture(std::string_view format, std::string_view ampm) {
  std::string out;
  std::string literal;
  // Blanks that stood between a dropped field and what follows it.
  bool blanksGo = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      if (format[i] == ' ' && blanksGo) continue;
      blanksGo = false;
      literal += format[i];
      continue;
    }
    const auto conversion = ReadConversion(format, i + 1);
    if (!conversion) break;  // the picture ends inside a conversion
    i = conversion->at;
    if (const auto text = TextOf(conversion->letter)) {
      blanksGo = false;
      literal += *text;
      continue;
    }
    const std::string picture = PictureFor(*conversion, ampm);
    if (picture.empty()) {
      // A field Windows has no picture for (the zone of en_IN's
      // "%I:%M:%S %p %Z", ar_EG's "%Z %I:%M:%S %p") goes with the blank
      // that parted it from the rest: the one before it, else at the start
      // the one after it.
      if (literal.ends_with(' ')) {
        literal.erase(literal.find_last_not_of(' ') + 1);
      } else if (out.empty() && literal.empty()) {
        blanksGo = true;
      }
      continue;
    }
    blanksGo = false;
    FlushLiteral(out, literal);
    out += picture;
  }
  FlushLiteral(out, literal);
  return out;
}

// LC_IDENTIFICATION is the category that says which locale this is.
std::string IdentityId() { return IcuLocaleId(CategoryName(LC_IDENTIFICATION)); }

LocaleNames IcuNames(const std::string& id) {
  LocaleNames names;
  const Icu& icu = IcuLibrary();
  if (!icu.ok) return names;
  names.langId = static_cast<uint16_t>(icu.getLCID(id.c_str()) & 0xFFFFu);
  names.englishCountry = IcuName(Part::kCountry, id, "en");
  names.nativeCountry = IcuName(Part::kCountry, id, id);
  names.englishLanguage = IcuName(Part::kLanguage, id, "en");
  names.nativeLanguage = IcuName(Part::kLanguage, id, id);
  return names;
}

std::string IcuLocaleId(std::string_view localeName) {
  std::string_view name = localeName;
  std::string_view modifier;
  if (const auto at = name.find('@'); at != std::string_view::npos) {
    modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  if (const auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::string id(name);
  std::string script;
  if (modifier == "latin") script = "Latn";
  if (modifier == "cyrillic") script = "Cyrl";
  if (!script.empty()) {
    const auto underscore = id.find('_');
    id = underscore == std::string::npos
             ? id + "_" + script
             : id.substr(0, underscore) + "_" + script + id.substr(underscore);
  }
  return id;
}

}  // namespace lx

namespace {

class LinuxEnvironment final : public lx::Answers<EnvironmentTopic> {
public:
  using Answers::Answers;
  std::string GetEnvironmentString(int32_t index) override;
  std::string GetEnvironmentValue(std::string_view name) override;
  uint16_t GetSystemDefaultLangID() override;
  int32_t GetLocaleInfoA(uint32_t locale, int32_t lctype, std::span<char> buffer) override;
};

}  // namespace

std::unique_ptr<EnvironmentTopic> lx::MakeEnvironment(LinuxPlatform& os) {
  return std::make_unique<LinuxEnvironment>(os);
}

uint16_t LinuxEnvironment::GetSystemDefaultLangID() {
  if (lx::IdentityId().empty()) return kLangInvariant;
  const auto sources = Sources();
  return sources->Names().langId.value_or(0);
}

int32_t LinuxEnvironment::GetLocaleInfoA(uint32_t /*locale*/, int32_t lctype,
                                         std::span<char> buffer) {
  // Texts of the C library are in the locale's character set already;
  // ICU's names come as UTF-8.
  std::optional<std::string> text;
  // ICU is opened only for a locale other than C.
  auto name = [&](std::optional<std::string> lx::LocaleNames::*field, const char* invariant) {
    if (lx::IdentityId().empty()) return std::optional<std::string>(invariant);
    const auto sources = Sources();
    const auto& found = sources->Names().*field;
    return found ? std::optional<std::string>(ToAnsi(*found)) : std::nullopt;
  };
  switch (lctype) {
    case veyrant::kLocaleSEngCountry:
      text = name(&lx::LocaleNames::englishCountry, "Invariant Country");
      break;
    case veyrant::kLocaleSNativeCtryName:
      text = name(&lx::LocaleNames::nativeCountry, "Invariant Country");
      break;
    case veyrant::kLocaleSEngLanguage:
      text = name(&lx::LocaleNames::englishLanguage, "Invariant Language");
      break;
    case veyrant::kLocaleSNativeLangName:
      text = name(&lx::LocaleNames::nativeLanguage, "Invariant Language");
      break;
    case veyrant::kLocaleSShortDate:
      text = lx::WindowsPicture(lx::NlItem(D_FMT), lx::NlItem(T_FMT_AMPM));
      break;
    case veyrant::kLocaleSTimeFormat:
      text = lx::WindowsPicture(lx::NlItem(T_FMT), lx::NlItem(T_FMT_AMPM));
      break;
    case veyrant::kLocaleSThousand:
      text = std::string(lx::NlItem(THOUSEP));
      break;
    case veyrant::kLocaleSDecimal:
      text = std::string(lx::NlItem(RADIXCHAR));
      break;
    case veyrant::kLocaleSCurrency:
      text = std::string(std::localeconv()->currency_symbol);
      break;
    case veyrant::kLocaleSPositiveSign:
      text = std::string(std::localeconv()->positive_sign);
      break;
    case veyrant::kLocaleSNegativeSign:
      text = std::string(std::localeconv()->negative_sign);
      break;
    default:
      if (const auto calendar = lx::CalendarName(lctype)) text = std::string(*calendar);
      break;
  }
  if (!text || !CopyToBuffer(*text, buffer)) return 0;
  return static_cast<int32_t>(text->size() + 1);
}

std::string LinuxEnvironment::GetEnvironmentString(int32_t index) {
  // One snapshot per run: asking by index stays linear in the list's size.
  const auto sources = Sources();
  const std::vector<std::string_view>& strings = sources->Environment();
  if (index < 1 || static_cast<std::size_t>(index) > strings.size()) return {};
  return FromAnsi(strings[static_cast<std::size_t>(index) - 1]);
}

std::string LinuxEnvironment::GetEnvironmentValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : FromAnsi(value);
}

}  // namespace veyrant
