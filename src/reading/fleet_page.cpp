/*
 * Writes a summary of many reports as one HTML page that carries its own style and script.
 * WriteFleetPage builds the head and lets the Append functions add the sections in turn to one
 * string, which WriteReports sends to the stream after each report, so that only a part of the
 * page is in memory. Machines are known by their index throughout: summary.machines,
 * summary.reports, the moments and the "report-N" anchors must agree on it. Report text passes
 * through AppendText, which makes control characters visible and escapes markup. The script runs
 * last and finds its elements by id, so ids and table layout must change together with it.
 */
#include "reading/fleet_page.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "reading/compare.h"

namespace veyrant {

namespace {

// Nothing is fetched: no address of any kind is allowed, and the page's
// own style and script are the only ones.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; base-uri 'none'; form-action 'none'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="Veyrant">
)";

// Reports open without the script: a .report is hidden until the address's fragment names its id,
// so following "#report-3" shows that report and hides the one shown before. The arrows in the
// table head follow aria-sort, which the script sets. The min-width of a bar keeps a share that
// rounds to 0% visible.
constexpr std::string_view kStyle = R"(<style>
body { font: 15px/1.4 system-ui, sans-serif; margin: 0 auto; max-width: 72rem; padding: 0 1rem 4rem; color: #1d1d1f; background: #fff; }
h1 { font-size: 1.6rem; margin: 1.2rem 0 .2rem; }
h2 { font-size: 1.25rem; margin: 2rem 0 .5rem; border-bottom: 1px solid #ccd; }
h3 { font-size: 1rem; margin: 1.2rem 0 .3rem; font-family: ui-monospace, monospace; }
nav a { margin-right: 1rem; }
table { border-collapse: collapse; }
th, td { text-align: left; padding: .15rem .6rem .15rem 0; vertical-align: top; }
td.count, td.number { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
th button { font: inherit; font-weight: bold; border: 0; background: none; padding: 0; cursor: pointer; color: inherit; }
th[aria-sort="ascending"] button::after { content: " \25B2"; }
th[aria-sort="descending"] button::after { content: " \25BC"; }
#machine-table tbody tr:nth-child(even) { background: #f4f5f8; }
.value { font-family: ui-monospace, monospace; white-space: pre-wrap; word-break: break-all; }
tr.rare td { background: #fff3c4; }
tr.rare td.value { font-weight: bold; }
.glance dt { font-weight: bold; margin-top: .4rem; }
.glance dd { margin-left: 1.2rem; }
.chart { display: grid; grid-template-columns: max-content minmax(4rem, 24rem) max-content; gap: .1rem .6rem; margin: .3rem 0 .6rem; align-items: center; }
.chart .bar { background: #4a78c2; height: .8rem; min-width: 1px; }
.chart .label { font-family: ui-monospace, monospace; text-align: right; }
input[type=search] { font: inherit; width: 20rem; max-width: 100%; padding: .2rem .4rem; margin: .3rem 0; }
.report { display: none; }
.report:target { display: block; }
.report pre { background: #f4f5f8; padding: .6rem; overflow-x: auto; tab-size: 4; }
.changes { margin: .1rem 0 .5rem; padding-left: 1.5rem; font-family: ui-monospace, monospace; white-space: pre-wrap; }
.note { color: #6a6a70; }
</style>
)";

// Sorting and filtering; everything else is plain HTML and works without it.
constexpr std::string_view kScript = R"(<script>
"use strict";
(function () {
  const table = document.getElementById("machine-table");
  const body = table.tBodies[0];
  const rows = Array.from(body.rows);
  const shown = document.getElementById("machines-shown");
  const heads = Array.from(table.tHead.rows[0].cells);
  let sorted = -1;
  let ascending = true;
  function key(row, column) {
    const cell = row.cells[column];
    return cell.dataset.sort !== undefined ? cell.dataset.sort : cell.textContent;
  }
  heads.forEach(function (head, column) {
    head.querySelector("button").addEventListener("click", function () {
      ascending = column === sorted ? !ascending : true;
      sorted = column;
      const numeric = head.dataset.type === "number";
      rows.sort(function (a, b) {
        const x = key(a, column), y = key(b, column);
        // Rows without a value go last either way.
        if (x === "" || y === "") return (x === "") - (y === "");
        const order = numeric ? Number(x) - Number(y) : x.localeCompare(y, undefined, {numeric: true});
        return ascending ? order : -order;
      });
      body.append.apply(body, rows);
      heads.forEach(function (other) { other.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", ascending ? "ascending" : "descending");
    });
  });
  function filterer(input, items, count, noun) {
    input.addEventListener("input", function () {
      const words = input.value.toLowerCase().split(/\s+/).filter(Boolean);
      let n = 0;
      items.forEach(function (item) {
        const text = item.textContent.toLowerCase();
        const match = words.every(function (word) { return text.includes(word); });
        item.hidden = !match;
        if (match) n += 1;
      });
      count.textContent = n + " of " + items.length + " " + noun + " shown";
    });
  }
  filterer(document.getElementById("machine-filter"), rows, shown, "machines");
  const lines = document.getElementById("line-filter");
  if (lines) {
    filterer(lines, Array.from(document.querySelectorAll("#differences article")),
             document.getElementById("lines-shown"), "lines");
  }
})();
</script>
)";

// Text from a report as HTML: what a terminal would obey shows as \xHH, as
// --compare prints it, and markup characters as entities.
void AppendText(std::string& out, std::string_view text) {
  // Each character is replaced once, so the ampersand of an entity just written is not escaped
  // again: "<b>" becomes "&lt;b&gt;". Both quote marks are covered too, so the result also fits
  // inside a quoted attribute.
  for (const char c : Printable(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string Text(std::string_view text) {
  std::string out;
  AppendText(out, text);
  return out;
}

// A whole report for its <pre>: line by line, without the CRs.
void AppendReport(std::string& out, std::string_view report) {
  // CR and LF are kept away from AppendText, which would show them as \x0D and \x0A. A last line
  // without a line feed gets one as well.
  while (!report.empty()) {
    std::size_t end = report.find('\n');
    std::string_view line = report.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    AppendText(out, line);
    out += '\n';
    report.remove_prefix(end == std::string_view::npos ? report.size() : end + 1);
  }
}

// The order of the tests matters: a machine without the line has no value to look at, and a line
// that is all key would otherwise read "(empty)".
std::string Shown(const SummaryLine& line, const SummaryValue& v) {
  if (!v.value) return "(no line)";
  if (!line.valued) return "(present)";
  return v.value->empty() ? "(empty)" : *v.value;
}

// A number as the report writes amounts ("15 890 Mb", " 467 924 Mb", "8"):
// its value and its unit.
struct Amount {
  double value = 0;
  std::string unit;
};

// Gives nothing unless the whole text is one number with an optional unit. " 467 924 Mb" gives
// 467924 and "Mb". "10:30" stops at the colon, and "12.04.1" leaves ".1" over; neither rest can be
// a unit, so both are refused.
std::optional<Amount> AmountOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t at = 0;
  const bool negative = text.starts_with('-');
  if (negative) ++at;
  double value = 0;
  bool digits = false;
  // Digits in groups that one blank keeps apart.
  while (at < text.size()) {
    if (text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at++] - '0');
      digits = true;
    } else if (text[at] == ' ' && digits && at + 1 < text.size() && text[at + 1] >= '0' &&
               text[at + 1] <= '9') {
      // A blank is skipped only between two digits, so in "15 890 Mb" the first blank joins the
      // groups and the second ends the number.
      ++at;
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  // Point and comma both count as the decimal mark, and only with a digit after them: "1,5" is
  // 1.5.
  if (at + 1 < text.size() && (text[at] == '.' || text[at] == ',') && text[at + 1] >= '0' &&
      text[at + 1] <= '9') {
    double scale = 0.1;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
      value += (text[at] - '0') * scale;
  }
  std::string_view unit = text.substr(at);
  // One blank may part number and unit. A second one stays in the unit and makes the loop below
  // refuse the text.
  if (unit.starts_with(' ')) unit.remove_prefix(1);
  for (const char c : unit)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '%')) return std::nullopt;
  return Amount{negative ? -value : value, std::string(unit)};
}

// "15 890": the grouping of the report's own amounts, as few decimals as it takes.
std::string Number(double value) {
  const double rounded = std::round(value);
  // A value further than 1e-9 from a whole number keeps its decimals and is not grouped: 2.5 comes
  // from to_string as "2.500000" and loses its trailing zeros.
  if (std::fabs(value - rounded) > 1e-9) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    return text;
  }
  // The sign is taken off first so that it does not count as a digit when grouping; -123 would
  // otherwise become "- 123".
  std::string digits = std::to_string(static_cast<long long>(std::fabs(rounded)));
  // Works from the right, so the places still to come do not shift: "1234567" becomes "1234 567",
  // then "1 234 567".
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, " ");
  return (rounded < 0 ? "-" : "") + digits;
}

// A number as the script sorts by it.
std::string SortNumber(double value) {
  // No grouping blanks here: the script turns this text into a number with Number(), which gives
  // NaN for "15 890".
  const double rounded = std::round(value);
  if (std::fabs(value - rounded) < 1e-9) return std::to_string(static_cast<long long>(rounded));
  return std::to_string(value);
}

// One bar a value, in the order of the numbers; past 20 values, ten equal
// ranges between the least and the most.
void AppendChart(std::string& out, const SummaryLine& line) {
  std::vector<std::pair<double, std::size_t>> points;  // number, machines
  std::string unit;
  for (const SummaryValue& v : line.values) {
    // Machines without the line do not stand in the way of a chart; they are just not in it.
    if (!v.value) continue;
    const std::optional<Amount> amount = AmountOf(*v.value);
    // One value that is no amount, or has another unit than those before it, means no chart at
    // all. Nothing has been added to out by then, so returning leaves the page as it was.
    if (!amount || (!points.empty() && amount->unit != unit)) return;
    unit = amount->unit;
    points.emplace_back(amount->value, v.machines.size());
  }
  if (points.size() < 2 || !line.valued) return;
  std::sort(points.begin(), points.end());
  const std::string suffix = unit.empty() ? "" : " " + unit;
  std::vector<std::pair<std::string, std::size_t>> bars;
  if (points.size() <= 20) {
    for (const auto& [number, count] : points) bars.emplace_back(Number(number) + suffix, count);
  } else {
    const double low = points.front().first;
    const double step = (points.back().first - low) / 10;
    for (int b = 0; b < 10; ++b) {
      const double from = low + step * b;
      // The last range ends at the greatest value itself and includes it, so rounding in step
      // cannot lose it. From 0 to 100 the step is 10: a value of 10 counts in the second range,
      // and 100 in the last.
      const double to = b == 9 ? points.back().first : low + step * (b + 1);
      std::size_t count = 0;
      for (const auto& [number, machines] : points)
        if (number >= from && (b == 9 ? number <= to : number < to)) count += machines;
      bars.emplace_back(Number(from) + " – " + Number(to) + suffix, count);
    }
  }
  // Starts at 1 so that the division below never divides by zero. Widths are whole percentages of
  // the longest bar: counts of 5 and 20 give 25% and 100%.
  std::size_t most = 1;
  for (const auto& bar : bars) most = std::max(most, bar.second);
  out += "<div class=\"chart\" role=\"img\" aria-label=\"machines by value\">\n";
  for (const auto& [label, count] : bars) {
    out += "<span class=\"label\">" + Text(label) +
           "</span><div class=\"bar\" style=\"width: " + std::to_string(count * 100 / most) +
           "%\"></div><span class=\"count\">" + std::to_string(count) + "</span>\n";
  }
  out += "</div>\n";
}

// The anchor must match the id WriteReports gives the report. It is built from the index, not the
// name, so two machines of the same name still have links of their own.
std::string ReportLink(uint32_t report, const std::string& name) {
  return "<a href=\"#report-" + std::to_string(report) + "\">" + Text(name) + "</a>";
}

// "Debian GNU/Linux 12 40, Windows XP 4": each value with its count, the
// most common first.
void AppendCounts(std::string& out, const std::vector<ReportFacts>& reports,
                  std::string ReportFacts::*field) {
  std::map<std::string, std::size_t> counts;
  for (const ReportFacts& facts : reports) ++counts[facts.*field];
  std::vector<std::pair<std::string, std::size_t>> sorted(counts.begin(), counts.end());
  // The map hands the values over in text order, and the stable sort keeps that order among equal
  // counts, so the same reports give the same page.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  out += "<dd><table>";
  constexpr std::size_t kShown = 12;
  for (std::size_t i = 0; i < std::min(sorted.size(), kShown); ++i) {
    out += "<tr><td class=\"count\">" + std::to_string(sorted[i].second) +
           "</td><td class=\"value\">" +
           Text(sorted[i].first.empty() ? "(no line)" : sorted[i].first) + "</td></tr>";
  }
  // The values past the twelfth share one row. With 15 different values it holds the sum of the
  // last three counts and "3 other values".
  if (sorted.size() > kShown) {
    std::size_t rest = 0;
    for (std::size_t i = kShown; i < sorted.size(); ++i) rest += sorted[i].second;
    out += "<tr><td class=\"count\">" + std::to_string(rest) + "</td><td class=\"note\">" +
           std::to_string(sorted.size() - kShown) + " other values</td></tr>";
  }
  out += "</table></dd>\n";
}

void AppendGlance(std::string& out, const Summary& summary) {
  out += "<section id=\"glance\"><h2>At a glance</h2>\n<dl class=\"glance\">\n";
  out += "<dt>Machines</dt><dd>" + std::to_string(summary.machines.size()) + "</dd>\n";
  out += "<dt>Systems</dt>\n";
  AppendCounts(out, summary.reports, &ReportFacts::system);
  out += "<dt>System versions</dt>\n";
  AppendCounts(out, summary.reports, &ReportFacts::version);
  out += "<dt>Veyrant</dt>\n";
  AppendCounts(out, summary.reports, &ReportFacts::application);
  out += "</dl>\n</section>\n";
}

// moments needs an entry for each machine, at the same index.
void AppendMachines(std::string& out, const Summary& summary,
                    const std::vector<std::optional<int64_t>>& moments) {
  // A machine's rare values: the lines where most machines agree and it does not.
  std::vector<std::size_t> rare(summary.machines.size());
  for (const SummaryLine& line : summary.differences) {
    // Where even the first value is named there is no common value to depart from, so the line
    // makes nobody's value rare. Each line needs at least one value here.
    if (line.values[0].named) continue;
    for (const SummaryValue& v : line.values)
      if (v.named)
        for (const uint32_t m : v.machines) ++rare[m];
  }
  // Both numbers are the total, which is right until the script's filter rewrites the text, and
  // stays right without the script.
  const std::string count = std::to_string(summary.machines.size());
  out += "<section id=\"machines\"><h2>Machines</h2>\n";
  out +=
      "<input type=\"search\" id=\"machine-filter\" placeholder=\"Filter the machines\" "
      "aria-label=\"Filter the machines\"> <span id=\"machines-shown\" class=\"note\">" +
      count + " of " + count + " machines shown</span>\n";
  out +=
      "<table id=\"machine-table\"><thead><tr>"
      "<th><button type=\"button\">Machine</button></th>"
      "<th><button type=\"button\">File</button></th>"
      "<th><button type=\"button\">System</button></th>"
      "<th><button type=\"button\">Version</button></th>"
      "<th data-type=\"number\"><button type=\"button\">Memory</button></th>"
      "<th><button type=\"button\">Date and time</button></th>"
      "<th data-type=\"number\"><button type=\"button\">Rare values</button></th>"
      "</tr></thead>\n<tbody>\n";
  // The cells must keep the order of the headings above: the script sorts by column number and
  // takes the kind of comparison from the heading.
  for (uint32_t m = 0; m < summary.machines.size(); ++m) {
    const ReportFacts& facts = summary.reports[m];
    const std::optional<Amount> memory = AmountOf(facts.memory);
    out += "<tr><td>" + ReportLink(m, summary.machines[m]) + "</td><td>" + Text(facts.path) +
           "</td><td>" + Text(facts.system) + "</td><td>" + Text(facts.version) + "</td>";
    // A memory text that is no amount gets an empty sort key, and the script puts such rows last
    // in either direction.
    out += "<td class=\"number\" data-sort=\"" + (memory ? SortNumber(memory->value) : "") + "\">" +
           Text(facts.memory) + "</td>";
    // Sorted by the ISO form, since dates as the reports write them need not sort by time as text.
    // Without a moment the key is empty and the row goes last.
    out += "<td data-sort=\"" + (moments[m] ? IsoMoment(*moments[m]) : std::string()) + "\">" +
           Text(facts.date + " " + facts.time) + "</td>";
    out += "<td class=\"number\">" + std::to_string(rare[m]) + "</td></tr>\n";
  }
  out += "</tbody></table>\n</section>\n";
}

void AppendDifferences(std::string& out, const Summary& summary) {
  out += "<section id=\"differences\"><h2>What differs</h2>\n";
  // No filter box is written in this case; the script checks for it before it sets up the second
  // filter.
  if (summary.differences.empty()) {
    out += "<p>Every line is the same on all machines.</p>\n</section>\n";
    return;
  }
  const std::string count = std::to_string(summary.differences.size());
  out +=
      "<input type=\"search\" id=\"line-filter\" placeholder=\"Filter the lines\" "
      "aria-label=\"Filter the lines\"> <span id=\"lines-shown\" class=\"note\">" +
      count + " of " + count + " lines shown</span>\n";
  for (const SummaryLine& line : summary.differences) {
    // One article for each line: that is the element the script's line filter counts and hides.
    out += "<article><h3>" + Text(line.key) + "</h3>\n";
    AppendChart(out, line);
    out += "<table class=\"values\">\n";
    for (const SummaryValue& v : line.values) {
      out += v.named ? "<tr class=\"rare\">" : "<tr>";
      out += "<td class=\"count\">" + std::to_string(v.machines.size()) +
             "</td><td class=\"value\">" + Text(Shown(line, v)) + "</td><td>";
      // Only a named value lists its machines, each linked to its report; another value shows just
      // how many machines have it.
      if (v.named) {
        for (std::size_t i = 0; i < v.machines.size(); ++i) {
          if (i > 0) out += ", ";
          out += ReportLink(v.machines[i], summary.machines[v.machines[i]]);
        }
      }
      out += "</td></tr>\n";
    }
    out += "</table>\n</article>\n";
  }
  out += "</section>\n";
}

void AppendHistories(std::string& out, const Summary& summary,
                     const std::vector<MachineHistory>& histories) {
  // WriteFleetPage leaves out the link to this section under the same condition; the two must stay
  // in step.
  if (histories.empty()) return;
  out += "<section id=\"histories\"><h2>Over time</h2>\n";
  for (const MachineHistory& history : histories) {
    out +=
        "<article><h3>" + Text(history.machine) + ": " + HistoryHeading(history) + "</h3>\n<ol>\n";
    for (const HistoryStep& step : history.steps) {
      const ReportFacts& facts = summary.reports[step.report];
      // The link shows the path, not the machine: the heading above has the name, and the path
      // tells one machine's reports apart.
      out +=
          "<li>" + Text(facts.date + " " + facts.time) + " " + ReportLink(step.report, facts.path);
      if (!step.at)
        out +=
            " <span class=\"note\">(its Date and Time do not fit its Date Format and Time "
            "Format: listed after the dated reports)</span>";
      if (!step.changes.empty()) {
        out += "\n<ul class=\"changes\">\n";
        for (const HistoryChange& c : step.changes) {
          out += "<li>";
          // With both sides present the change reads "key: old -> new". Otherwise it is "+ key:
          // value" or "- key: value", without the value if the line has none. At least one side
          // must be set, as before is read when after is missing.
          if (c.before && c.after)
            out += Text(c.key + ": " + (c.before->empty() ? "(empty)" : *c.before) + " -> " +
                        (c.after->empty() ? "(empty)" : *c.after));
          else
            out += Text((c.after ? "+ " : "- ") + c.key +
                        (c.valued ? ": " + (c.after ? *c.after : *c.before) : ""));
          out += "</li>\n";
        }
        out += "</ul>";
      }
      out += "</li>\n";
    }
    out += "</ol>\n</article>\n";
  }
  out += "</section>\n";
}

// Written out report by report, so a page of large reports is never held
// whole beside them.
void WriteReports(std::string& out, std::ostream& stream, const Summary& summary) {
  out +=
      "<section id=\"reports\"><h2>Reports</h2>\n"
      "<p class=\"note\">A machine's name anywhere on this page shows its report here.</p>\n";
  for (uint32_t m = 0; m < summary.machines.size(); ++m) {
    const ReportFacts& facts = summary.reports[m];
    out += "<section class=\"report\" id=\"report-" + std::to_string(m) + "\"><h3>" +
           Text(summary.machines[m]) + " <span class=\"note\">" + Text(facts.path) +
           "</span></h3>\n<pre>";
    // A report whose text is not at hand still gets its section, with an empty <pre>, so that
    // links to it lead somewhere.
    if (facts.text) AppendReport(out, *facts.text);
    out += "</pre>\n<p><a href=\"#machines\">Back to the machines</a></p></section>\n";
    // The first write also carries all that was built before this section. After the loop only the
    // closing tag is left in out, and WriteFleetPage writes it with the end of the page.
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
  }
  out += "</section>\n";
}

}  // namespace

void WriteFleetPage(std::ostream& stream, const Summary& summary,
                    const std::vector<MachineHistory>& histories) {
  // Worked out once, in the order of summary.reports, so that AppendMachines can look a machine's
  // moment up by its index.
  std::vector<std::optional<int64_t>> moments;
  moments.reserve(summary.reports.size());
  for (const ReportFacts& facts : summary.reports) moments.push_back(ReportMoment(facts));

  const std::string reports = std::to_string(summary.machines.size()) + " reports";
  const std::string differ =
      summary.differences.empty()
          ? "all agree"
          : std::to_string(summary.differences.size()) +
                (summary.differences.size() == 1 ? " line differs" : " lines differ");
  std::string out(kHead);
  out += "<title>Veyrant: " + reports + ", " + differ + "</title>\n";
  out += kStyle;
  out += "</head>\n<body>\n<header><h1>" + reports + ", " + differ + "</h1>\n<nav>";
  out +=
      "<a href=\"#glance\">At a glance</a><a href=\"#machines\">Machines</a>"
      "<a href=\"#differences\">What differs</a>";
  if (!histories.empty()) out += "<a href=\"#histories\">Over time</a>";
  out += "<a href=\"#reports\">Reports</a></nav></header>\n<main>\n";
  AppendGlance(out, summary);
  AppendMachines(out, summary, moments);
  AppendDifferences(out, summary);
  AppendHistories(out, summary, histories);
  WriteReports(out, stream, summary);
  out += "</main>\n";
  // Has to come after the sections: the script looks for the table and the filter boxes as soon as
  // the browser reaches it.
  out += kScript;
  out += "</body>\n</html>\n";
  stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}

// Holds the whole page in memory, which WriteFleetPage on a stream of the caller's avoids.
std::string FleetPage(const Summary& summary, const std::vector<MachineHistory>& histories) {
  std::ostringstream page;
  WriteFleetPage(page, summary, histories);
  // Calling str() on the moved stream lets it give up its buffer instead of copying the page.
  return std::move(page).str();
}

}  // namespace veyrant
