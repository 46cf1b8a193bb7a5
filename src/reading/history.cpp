/*
 * Turns a set of reports into a timeline per computer and shows what changed from one report to
 * the next. ReportMoment has a PictureReader match a report's date and time text against that
 * report's own formats, and yields seconds since the start of year 1, or nothing if the text does
 * not fit. Histories groups the reports, sorts them by that moment and hangs the summary's
 * differing lines on the step where the value changed. HistoryText and the JSON functions then
 * render the result; they look reports up by index, so they need the same Summary that Histories
 * was given.
 */
#include "reading/history.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

#include "reading/compare.h"
#include "reading/json.h"

namespace veyrant {

namespace {

// The fields a date or a time picture fills in.
struct Fields {
  // -1 marks a part no picture supplied; ReportMoment then refuses the date. The clock parts start
  // at 0 instead, so a time picture without seconds still gives a moment.
  int year = -1, month = -1, day = -1;
  int hour = 0, minute = 0, second = 0;
  bool twelveHour = false;
  std::optional<bool> afternoon;  // from an AM/PM designator
};

// Tried besides the report's own month names, in full and cut to three letters.
constexpr std::array<std::string_view, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Blanks as locales write them between fields: space, TAB, no-break space
// and narrow no-break space.
std::size_t BlankLength(std::string_view text, std::size_t at) {
  // Needs `at` within the text, since substr throws past the end. The result is in bytes: the two
  // no-break spaces are UTF-8 sequences of 2 and 3 bytes.
  const std::string_view rest = text.substr(at);
  if (rest.starts_with(' ') || rest.starts_with('\t')) return 1;
  if (rest.starts_with("\xC2\xA0")) return 2;
  if (rest.starts_with("\xE2\x80\xAF")) return 3;
  return 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The cast matters: tolower is undefined for negative values, which UTF-8 bytes become where char
// is signed.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Whether text at `at` starts with name, ASCII letters in any case.
bool StartsWithName(std::string_view text, std::size_t at, std::string_view name) {
  // An empty name must not match, or a missing month name would fit anywhere. The subtraction is
  // unsigned and relies on `at` not exceeding the text's size.
  if (name.empty() || text.size() - at < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (Lower(text[at + i]) != Lower(name[i])) return false;
  return true;
}

// Reads one text by one picture: fields are runs of a picture letter,
// quoted text and other characters stand for themselves, a blank for any
// run of blanks.
class PictureReader {
public:
  PictureReader(std::string_view text, const ReportFacts& facts, Fields& fields)
      : text_(text), facts_(facts), fields_(fields) {}

  // Succeeds only if picture and text are used up together: "dd.MM.yyyy" on "05.03.2024" sets day
  // 5, month 3, year 2024. On failure the fields may already be partly filled, so the caller must
  // drop them.
  bool Read(std::string_view picture) {
    for (std::size_t p = 0; p < picture.size();) {
      const char c = picture[p];
      if (c == '\'') {
        const std::size_t close = picture.find('\'', p + 1);
        if (close == std::string_view::npos) return false;
        // '' stands for one quote.
        const std::string_view literal =
            close == p + 1 ? std::string_view("'") : picture.substr(p + 1, close - p - 1);
        if (!Literal(literal)) return false;
        p = close + 1;
        continue;
      }
      // Case counts here: M is the month and m the minute, H the 24-hour and h the 12-hour clock.
      if (std::string_view("dMyghHmst").find(c) != std::string_view::npos) {
        std::size_t run = 1;
        while (p + run < picture.size() && picture[p + run] == c) ++run;
        // What stands after the field ends a name in it.
        char after = p + run < picture.size() ? picture[p + run] : '\0';
        // For a quoted literal the character that will stand in the text is the one inside the
        // quotes, so "dddd', 'd" ends the weekday at the comma.
        if (after == '\'' && p + run + 1 < picture.size()) after = picture[p + run + 1];
        if (!Field(c, run, after)) return false;
        p += run;
        continue;
      }
      // One blank in the picture needs at least one in the text, but of any kind, so a plain space
      // matches a no-break space.
      if (BlankLength(picture, p) > 0) {
        if (!Blanks()) return false;
        p += BlankLength(picture, p);
        continue;
      }
      // Goes byte by byte; a multi-byte separator matches through its successive bytes.
      if (!Literal(picture.substr(p, 1))) return false;
      ++p;
    }
    while (at_ < text_.size() && BlankLength(text_, at_) > 0) at_ += BlankLength(text_, at_);
    // Trailing blanks are forgiven, any other leftover means the text does not fit.
    return at_ == text_.size();
  }

private:
  // Leaves the position alone on a mismatch.
  bool Literal(std::string_view literal) {
    if (!text_.substr(at_).starts_with(literal)) return false;
    at_ += literal.size();
    return true;
  }

  bool Blanks() {
    const std::size_t from = at_;
    while (at_ < text_.size() && BlankLength(text_, at_) > 0) at_ += BlankLength(text_, at_);
    return at_ > from;
  }

  // Takes up to `most` digits but is content with fewer, so "5" and "05" both read as 5. Callers
  // ask for at most 5 digits, which keeps the int from overflowing.
  bool Number(std::size_t most, int& out) {
    std::size_t n = 0;
    out = 0;
    while (n < most && at_ < text_.size() && IsDigit(text_[at_])) {
      out = out * 10 + (text_[at_++] - '0');
      ++n;
    }
    return n > 0;
  }

  // A run of letters up to a digit, a blank or the character after it.
  void SkipWord(char after) {
    // Never fails, even when it skips nothing.
    while (at_ < text_.size() && !IsDigit(text_[at_]) && BlankLength(text_, at_) == 0 &&
           (after == '\0' || text_[at_] != after))
      ++at_;
  }

  bool MonthName() {
    // The longest match wins: in "March" both "Mar" and "March" fit, and taking the short one
    // would leave "ch" to spoil the rest of the picture.
    std::size_t best = 0;
    for (std::size_t m = 0; m < 12; ++m) {
      // One month's line may hold two forms of the name, parted by a TAB; without a TAB the second
      // form is empty and matches nothing.
      const std::string& line = facts_.months[m];
      const std::size_t tab = line.find('\t');
      const std::string_view names[] = {
          std::string_view(line).substr(0, tab),
          tab == std::string::npos ? std::string_view() : std::string_view(line).substr(tab + 1),
          kEnglishMonths[m], kEnglishMonths[m].substr(0, 3)};
      for (const std::string_view name : names) {
        if (name.size() > best && StartsWithName(text_, at_, name)) {
          best = name.size();
          fields_.month = static_cast<int>(m) + 1;
        }
      }
    }
    at_ += best;
    return best > 0;
  }

  // AM and PM as Latin letters (with or without dots) and in the CJK
  // locales that put them first.
  bool Designator() {
    // Longer Latin forms must come before "a" and "p": the first match is taken, and "a" on "a.m."
    // would leave ".m." unread.
    static constexpr std::pair<std::string_view, bool> kDesignators[] = {
        {"a.m.", false}, {"p.m.", true}, {"am", false},   {"pm", true},
        {"a", false},    {"p", true},    {"午前", false}, {"午後", true},
        {"上午", false}, {"下午", true}, {"오전", false}, {"오후", true}};
    for (const auto& [name, afternoon] : kDesignators) {
      if (StartsWithName(text_, at_, name)) {
        at_ += name.size();
        fields_.afternoon = afternoon;
        return true;
      }
    }
    return false;
  }

  bool Field(char letter, std::size_t run, char after) {
    switch (letter) {
      case 'd':
        // Three or more letters mean the weekday's name, which is passed over and not checked
        // against the date.
        if (run >= 3) {
          SkipWord(after);
          return true;
        }
        return Number(2, fields_.day);
      case 'M':
        return run >= 3 ? MonthName() : Number(2, fields_.month);
      case 'y': {
        const std::size_t from = at_;
        // "yy" turns 24 into 2024 and 85 into 1985; longer runs keep the number as written.
        if (!Number(run <= 2 ? 2 : 5, fields_.year)) return false;
        // Two-digit years as Windows reads them by default: up to 2049.
        if (at_ - from <= 2 && run <= 2) fields_.year += fields_.year < 50 ? 2000 : 1900;
        return true;
      }
      case 'g':
        // The era text is skipped and does not alter the year.
        SkipWord(after);
        return true;
      case 'h':
        // Only noted here, because the designator may stand before or after the hour; ReportMoment
        // converts once the whole picture is read.
        fields_.twelveHour = true;
        return Number(2, fields_.hour);
      case 'H':
        return Number(2, fields_.hour);
      case 'm':
        return Number(2, fields_.minute);
      case 's':
        return Number(2, fields_.second);
      case 't':
        return Designator();
      default:
        return false;
    }
  }

  std::string_view text_;
  // Held by reference, so both objects must outlive the reader.
  const ReportFacts& facts_;
  Fields& fields_;
  // Byte offset of the first unread character, advanced by the methods above and never past the
  // end of the text.
  std::size_t at_ = 0;
};

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  // The month indexes the table directly and must be 1 to 12.
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1 January of the year 1, by the Gregorian calendar.
int64_t DaysFromYearOne(int year, int month, int day) {
  // Counts the full years before this one with their leap days, then the months and days. For 1
  // March 2024: 2023 * 365 + 505 - 20 + 5 = 738885, plus 31 + 29, gives 738945.
  const int64_t y = year - 1;
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  return days + day - 1;
}

std::string TwoDigits(int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Keeps an empty value visible beside the arrow in the text output.
std::string Shown(const std::string& value) { return value.empty() ? "(empty)" : value; }

// An absent value becomes null, which keeps it distinct from an empty string.
void AppendJsonValue(std::string& out, const std::optional<std::string>& value) {
  if (value)
    AppendJsonString(out, *value);
  else
    out += "null";
}

}  // namespace

std::string HistoryHeading(const MachineHistory& history) {
  const std::size_t n = history.steps.size();
  return n == 1 ? "1 report" : std::to_string(n) + " reports in time order";
}

// The moment is the clock time as written, with no time zone applied.
std::optional<int64_t> ReportMoment(const ReportFacts& facts) {
  if (facts.date.empty() || facts.time.empty() || facts.dateFormat.empty() ||
      facts.timeFormat.empty())
    return std::nullopt;
  // Both readers fill this one object, the date's first and then the time's.
  Fields f;
  if (!PictureReader(facts.date, facts, f).Read(facts.dateFormat) ||
      !PictureReader(facts.time, facts, f).Read(facts.timeFormat))
    return std::nullopt;
  // The month is tested before DaysInMonth uses it as an index. Parts left at -1 fail here too.
  if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > DaysInMonth(f.year, f.month) || f.minute > 59 || f.second > 59)
    return std::nullopt;
  if (f.twelveHour) {
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. Without a designator the hour is
    // ambiguous and the moment is refused; on a 24-hour clock a designator is ignored.
    if (f.hour < 1 || f.hour > 12 || !f.afternoon) return std::nullopt;
    f.hour = f.hour % 12 + (*f.afternoon ? 12 : 0);
  } else if (f.hour > 23) {
    return std::nullopt;
  }
  return (DaysFromYearOne(f.year, f.month, f.day) * 24 + f.hour) * 3600 + int64_t{f.minute} * 60 +
         f.second;
}

// Undoes ReportMoment's count and expects a moment that is not negative.
std::string IsoMoment(int64_t moment) {
  int64_t days = moment / 86400;
  const int64_t seconds = moment % 86400;
  int year = 1;
  // Whole 400-year cycles first, then year by year.
  year += static_cast<int>(days / 146097) * 400;
  // A 400-year cycle has 400 * 365 + 97 = 146097 days. Day 738945 holds five of them, leaving 8460
  // days from the start of 2001.
  days %= 146097;
  while (days >= (LeapYear(year) ? 366 : 365)) days -= LeapYear(year++) ? 366 : 365;
  // `days` stays zero-based, hence the + 1 when the day is printed.
  int month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  std::string year4 = std::to_string(year);
  year4.insert(0, year4.size() < 4 ? 4 - year4.size() : 0, '0');
  return year4 + "-" + TwoDigits(month) + "-" + TwoDigits(days + 1) + "T" +
         TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
         TwoDigits(seconds % 60);
}

// With oneMachine the reports form a single history whatever their computer names; otherwise they
// are grouped by exact name, and a computer with one report is left out as there is nothing to
// compare.
std::vector<MachineHistory> Histories(const Summary& summary, bool oneMachine) {
  const auto count = static_cast<uint32_t>(summary.reports.size());
  // The reports of each machine, in the order given.
  std::vector<std::vector<uint32_t>> groups;
  if (oneMachine) {
    groups.emplace_back(count);
    for (uint32_t r = 0; r < count; ++r) groups[0][r] = r;
  } else {
    std::unordered_map<std::string, std::size_t> byName;
    for (uint32_t r = 0; r < count; ++r) {
      const std::string& name = summary.reports[r].computer;
      if (name.empty() || name.front() == '<') continue;  // none, or redacted
      // groups.size() is the index a new group is about to get; for a known name try_emplace keeps
      // the old index.
      const auto [at, added] = byName.try_emplace(name, groups.size());
      if (added) groups.emplace_back();
      groups[at->second].push_back(r);
    }
    std::erase_if(groups, [](const std::vector<uint32_t>& g) { return g.size() < 2; });
  }
  // With oneMachine and no reports there is one empty group, and back() below needs at least one
  // step.
  if (groups.empty() || groups[0].empty()) return {};

  std::vector<MachineHistory> histories;
  for (const std::vector<uint32_t>& group : groups) {
    MachineHistory history;
    for (const uint32_t r : group)
      history.steps.push_back({r, ReportMoment(summary.reports[r]), {}});
    // Undated reports go last. Being stable, the sort keeps the given order among them and among
    // equal moments.
    std::stable_sort(history.steps.begin(), history.steps.end(),
                     [](const HistoryStep& a, const HistoryStep& b) {
                       if (a.at.has_value() != b.at.has_value()) return a.at.has_value();
                       return a.at.has_value() && *a.at < *b.at;
                     });
    // The name comes from the last report in the sorted order, as names can differ under
    // oneMachine.
    history.machine = summary.reports[history.steps.back().report].computer;
    histories.push_back(std::move(history));
  }

  // Each differing line's value in every report, then what changed at each step.
  std::vector<const SummaryValue*> valueOf(count);
  for (const SummaryLine& line : summary.differences) {
    // valueOf is not cleared between lines, so a line's values must together name every report.
    for (const SummaryValue& v : line.values)
      for (const uint32_t m : v.machines) valueOf[m] = &v;
    for (MachineHistory& history : histories) {
      for (std::size_t i = 1; i < history.steps.size(); ++i) {
        const SummaryValue* before = valueOf[history.steps[i - 1].report];
        const SummaryValue* after = valueOf[history.steps[i].report];
        // Reports sharing a value point at the same entry, so comparing pointers is enough. Only
        // neighbours are compared: a value going A, B, A gives two changes, and the first step has
        // none.
        if (before == after) continue;
        history.steps[i].changes.push_back({line.key, before->value, after->value, line.valued});
      }
    }
  }
  return histories;
}

std::string HistoryText(const Summary& summary, const std::vector<MachineHistory>& histories) {
  std::string out;
  for (const MachineHistory& history : histories) {
    out += Printable(history.machine.empty() ? "(no computer name)" : history.machine) + ": " +
           HistoryHeading(history) + "\n";
    for (const HistoryStep& step : history.steps) {
      const ReportFacts& facts = summary.reports[step.report];
      out +=
          "  " + Printable(facts.date) + " " + Printable(facts.time) + "  " + Printable(facts.path);
      if (!step.at)
        out +=
            "  (its Date and Time do not fit its Date Format and Time Format: listed after the "
            "dated reports)";
      out += '\n';
      for (const HistoryChange& c : step.changes) {
        // Value changed: "key: old -> new". Otherwise the line came or went, shown by + or -, with
        // its value only if it carries one.
        if (c.before && c.after)
          out += "    " + Printable(c.key + ": " + Shown(*c.before) + " -> " + Shown(*c.after));
        else if (c.valued)
          out += "    " + Printable((c.after ? "+ " : "- ") + c.key + ": " +
                                    Shown(c.after ? *c.after : *c.before));
        else
          out += "    " + Printable((c.after ? "+ " : "- ") + c.key);
        out += '\n';
      }
    }
  }
  return out;
}

// `indent` is the column the object starts in; the caller writes that leading space itself, and no
// newline follows the object.
std::string HistoryJson(const Summary& summary, const MachineHistory& history, std::size_t indent) {
  const std::string report = "\n" + std::string(indent + 2, ' ') + "{\"file\": ";
  const std::string change = "\n" + std::string(indent + 4, ' ') + "{\"key\": ";
  std::string out = "{\"machine\": ";
  AppendJsonString(out, history.machine);
  out += ", \"reports\": [";
  for (std::size_t i = 0; i < history.steps.size(); ++i) {
    const HistoryStep& step = history.steps[i];
    const ReportFacts& facts = summary.reports[step.report];
    out += i > 0 ? "," + report : report;
    AppendJsonString(out, facts.path);
    out += ", \"date\": ";
    AppendJsonString(out, facts.date);
    out += ", \"time\": ";
    AppendJsonString(out, facts.time);
    out += ", \"at\": ";
    if (step.at)
      AppendJsonString(out, IsoMoment(*step.at));
    else
      out += "null";
    out += ", \"changes\": [";
    for (std::size_t c = 0; c < step.changes.size(); ++c) {
      out += c > 0 ? "," + change : change;
      AppendJsonString(out, step.changes[c].key);
      out += ", \"before\": ";
      AppendJsonValue(out, step.changes[c].before);
      out += ", \"after\": ";
      AppendJsonValue(out, step.changes[c].after);
      out += '}';
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

std::string SummaryJsonWithHistories(const Summary& summary,
                                     const std::vector<MachineHistory>& histories,
                                     std::span<const DecodedFile> decoded) {
  std::string out = SummaryJson(summary, decoded);
  if (histories.empty()) return out;
  // Reopens the top-level object by cutting its closing bytes, so SummaryJson must end in exactly
  // these three. The comma added next also needs a member before it.
  out.resize(out.size() - 3);  // "\n}\n"
  out += ",\n  \"histories\": [";
  for (std::size_t i = 0; i < histories.size(); ++i) {
    out += i > 0 ? ",\n    " : "\n    ";
    out += HistoryJson(summary, histories[i], 4);
  }
  // Closes the array and puts back the ending that was cut.
  out += "\n  ]\n}\n";
  return out;
}

}  // namespace veyrant
