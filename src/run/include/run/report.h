// The report run: the sections of the table in its order, each filled by its
// collectors, every collector behind the same error trap.
#pragma once

#include <functional>
#include <string>

#include "collectors/collector.h"

namespace veyrant {

class Platform;

// Empties ReportText, writes every section of the plain report (not the
// details) and leaves the finished report in ReportText, which it also
// returns.
const std::string& BuildReport(Platform& os, ReportState& state);

struct Section;
// The same with only the sections `chosen` takes, the details' among them,
// each laid out as in the whole report; the others' collectors are not
// called.
const std::string& BuildReport(Platform& os, ReportState& state,
                               const std::function<bool(const Section&)>& chosen);

}  // namespace veyrant
