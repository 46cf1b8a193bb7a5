// Reports that are safe to share: every identifying value the report holds
// is replaced, wherever it stands, by a stable placeholder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/reading/report_document.h"

namespace veyrant {

enum class MatchRule {
  Anywhere,  // inside any text (values of four characters and more)
  Word,      // only where no letter or digit touches it (shorter values)
  Number,    // addresses and serial numbers: no digit or further group touches it
};

struct Redaction {
  std::string value;
  std::string placeholder;  // "<computer>", "<user>", "<ip-1>", ...
  MatchRule rule = MatchRule::Anywhere;
};

// The identifying values in the order found: the names of [General] and
// [Network], the home folder's user part, the environment's names,
// printer queues, volume serial numbers and every IP address. A value
// found twice (in any letter case) keeps its first placeholder.
std::vector<Redaction> IdentifyingValues(const ReportDocument& document);

// Replaces the values in text, longest first, ASCII letters in any case;
// a placeholder once written is never broken by a shorter value.
std::string ReplaceValues(std::string_view text, const std::vector<Redaction>& redactions);

// The report with every identifying value replaced in the data part of each
// line; labels, headers and environment variable names stay as they are.
std::string RedactReport(std::string_view reportText);

}  // namespace veyrant
