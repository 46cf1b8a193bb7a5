// The fleet page: what it shows, and that a report can only ever show on it
// as text. The page in a real browser is tests/page.
#include "reading/fleet_page.h"

#include <gtest/gtest.h>

#include "report_fixtures.h"

namespace veyrant {
namespace {

using testing::Edited;
using testing::Machine;

// Builds the fleet page from a few reports in memory and searches the HTML for what it must and
// must not contain. The reports go through SummaryBuilder, and the summary with its histories goes
// to FleetPage. One test feeds in markup and control bytes, the other checks counts, charts,
// tables and links. Files are named from 1 and the page's anchors count from 0, so r5.txt is
// report-4.
std::string Page(const std::vector<std::string>& reports) {
  SummaryBuilder builder(true);
  for (std::size_t i = 0; i < reports.size(); ++i)
    builder.Add(ParseReport(reports[i]), "r" + std::to_string(i + 1) + ".txt");
  const Summary summary = builder.Finish(false);
  return FleetPage(summary, Histories(summary, false));
}

// Moves on by one character after each match, so overlapping matches are counted too.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(FleetPage, EveryTextFromAReportIsEscaped) {
  // Holds the five characters that matter in HTML text and attributes: <, >, ', " and &.
  const std::string hostile = "<script>alert('x')</script>\"&";
  // The third report tries to close the <pre> block it is shown in, and adds a terminal sequence
  // and a byte that is not UTF-8.
  const std::string page = Page({
      Machine("a"),
      Machine("b", "User Name = dana", "User Name = " + hostile),
      Machine("c", "PATH=", "EVIL=</pre><img src=x onerror=alert(1)>\x1B[2J\xFF\r\nPATH="),
  });
  EXPECT_EQ(Count(page, "<script"), 1U) << "the page's own only";
  EXPECT_EQ(Count(page, "<img"), 0U);
  EXPECT_EQ(Count(page, "</pre>"), 3U) << "one a report";
  const std::string escaped = "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&quot;&amp;";
  // Exactly two: a third would mean the value also appears somewhere not expected, and one fewer
  // that a place has lost it or escapes it differently.
  EXPECT_EQ(Count(page, escaped), 2U) << "in its value's row, and in the report";
  EXPECT_NE(page.find("EVIL=&lt;/pre&gt;&lt;img src=x onerror=alert(1)&gt;\\x1B[2J\\xFF\n"),
            std::string::npos)
      << "the report's own text, as --compare prints what a terminal would obey";
  // Nothing to fetch: links within the page alone, no outside style, script or picture.
  EXPECT_EQ(Count(page, "href=\""), Count(page, "href=\"#"));
  for (const char* fetch :
       {"<link", "<img", "<iframe", "<object", "url(", "@import", "<script src"})
    EXPECT_EQ(Count(page, fetch), 0U) << fetch;
  // The page's own policy also tells the browser to load nothing by default, should some markup
  // get through.
  EXPECT_NE(page.find("content=\"default-src 'none';"), std::string::npos);
}

TEST(FleetPage, ShowsTheFleetItsDifferencesChartsAndReports) {
  const std::string memory = "Physical Memory Total = 15 890 Mb";
  // Memory is 15 890 Mb three times, in ws01 and both reports of ws04, and once each 7 945 and 31
  // 780. The most frequent value has the full bar, so a count of 1 gives 1/3, shown as 33%.
  const std::string page = Page({
      Machine("ws01"),
      Machine("ws02", memory, "Physical Memory Total = 7 945 Mb"),
      Machine("ws03", memory, "Physical Memory Total = 31 780 Mb"),
      Machine("ws04"),
      Edited(Machine("ws04"), "Date = 22.12.2026", "Date = 23.12.2026"),
  });
  EXPECT_NE(page.find("<h1>5 reports, 2 lines differ</h1>"), std::string::npos);
  EXPECT_NE(page.find("<dt>Machines</dt><dd>5</dd>"), std::string::npos);
  // The numbers in their order, with the machines of each.
  EXPECT_NE(page.find("<span class=\"label\">7 945 Mb</span><div class=\"bar\" style=\"width: "
                      "33%\"></div><span class=\"count\">1</span>\n"
                      "<span class=\"label\">15 890 Mb</span><div class=\"bar\" style=\"width: "
                      "100%\"></div><span class=\"count\">3</span>\n"),
            std::string::npos);
  EXPECT_EQ(Count(page, "class=\"chart\""), 1U) << "names are no numbers";
  // A value that a single report holds is marked as rare and links to that report; ws02 was added
  // second, hence report-1.
  EXPECT_NE(page.find("<tr class=\"rare\"><td class=\"count\">1</td><td class=\"value\">7 945 "
                      "Mb</td><td><a href=\"#report-1\">ws02</a></td></tr>"),
            std::string::npos);
  // A row a machine, sorted by numbers where the column holds them.
  EXPECT_EQ(Count(page, "<tr><td><a href=\"#report-"), 5U);
  // The sort key differs from the text shown: 7945 without the space sorts as a number, and the
  // ISO form of the date sorts by time, which 22.12.2026 would not.
  EXPECT_NE(page.find("<td class=\"number\" data-sort=\"7945\">7 945 Mb</td>"
                      "<td data-sort=\"2026-12-22T11:08:36\">22.12.2026 11:08:36</td>"),
            std::string::npos);
  EXPECT_EQ(Count(page, "<section class=\"report\" id=\"report-"), 5U);
  EXPECT_NE(page.find("<pre>[General]\nApplication = Veyrant, Version 1.3.12\n"),
            std::string::npos);
  // ws04 twice: its history.
  EXPECT_NE(page.find("<h3>ws04: 2 reports in time order</h3>"), std::string::npos);
  // The edited copy of ws04 was added fifth, so the link goes to report-4 under the name r5.txt.
  EXPECT_NE(page.find("<li>23.12.2026 11:08:36 <a href=\"#report-4\">r5.txt</a></li>"),
            std::string::npos);
}

}  // namespace
}  // namespace veyrant
