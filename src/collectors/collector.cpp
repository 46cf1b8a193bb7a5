#include "collectors/collector.h"

#include "rules/text_rules.h"

namespace veyrant {

void Collector::AppendLine(std::string_view label, std::string_view value) {
  veyrant::AppendLine(state.ReportText, label, value);
}

void Collector::Run(const NamedCollector& collector) {
  Collect(*this, collector.name, [&] { collector.run(*this); });
}

void Collect(Collector& c, std::string_view name, const std::function<void()>& body) {
  try {
    body();
  } catch (...) {  // every run-time error ends the collector, never the report
    c.Append("Error ");
    c.Append(name);
    c.Append(kCrLf);
  }
}

}  // namespace veyrant
