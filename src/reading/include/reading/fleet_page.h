// The summary as one web page to look at: the fleet at a glance, every line
// that differs with its values, charts of the numbers, a table of the
// machines that sorts and filters, each machine's report and history. One
// self-contained file: it fetches nothing, and works opened from a disk.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "reading/history.h"
#include "reading/summary.h"

namespace veyrant {

// UTF-8 HTML onto the stream. Every text from a report is escaped, so a
// report can only ever show as text. The reports' texts are those the
// builder kept.
void WriteFleetPage(std::ostream& stream, const Summary& summary,
                    const std::vector<MachineHistory>& histories);
// The same page as one string.
std::string FleetPage(const Summary& summary, const std::vector<MachineHistory>& histories);

}  // namespace veyrant
