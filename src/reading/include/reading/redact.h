// Reports that are safe to share: every identifying value the report holds
// is replaced, wherever it stands as a whole token, by a stable placeholder;
// but never inside the report's own words or the system's folders, whatever
// a machine or its user is called.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reading/report_document.h"

namespace veyrant {

enum class MatchRule {
  Token,   // a whole token: no ASCII letter or digit touches it on either side
  Number,  // addresses and serial numbers: no digit or further group touches it
  Keep,    // text that describes software: left as it is wherever it stands
};

struct Redaction {
  std::string value;
  std::string placeholder;  // "<computer>", "<user>", "<ip-1>", ...; empty for Keep
  MatchRule rule = MatchRule::Token;
};

// The identifying values in the order found: the names of [General] and
// [Network], the home folder's user part, the environment's names,
// printer queues and hosts, volume serial numbers and the names of volumes
// mounted by their UUID, then every IP address and every UUID that names a
// folder in a path. A value found twice (in any letter case) keeps its first
// placeholder. Then the texts of the lines that describe software, as Keep
// entries.
std::vector<Redaction> IdentifyingValues(const ReportDocument& document);

// Whether a line describes software rather than the machine or its people
// (the operating system, its folders, the locale, the processor): such a
// line is never redacted.
bool DescribesSoftware(const ReportLine& line);

// The report with every identifying value replaced in the data part of each
// line; labels, headers, environment variable names and the lines that
// describe software stay as they are, and so do the values the program
// writes itself (Yes, "15 890 Mb", a port's type text) and the system's
// folders in a path (/usr/local/bin, C:\DOCUME~1). A path that starts with
// a home has its user's placeholder for the home's last folder. With
// namesFrom (the report a text was made from, before it was edited or
// another file was opened), its values first, then the text's own.
std::string RedactReport(std::string_view reportText, std::string_view namesFrom = {});

}  // namespace veyrant
