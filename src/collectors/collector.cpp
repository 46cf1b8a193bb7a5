/*
 * Appends report lines to the shared state and runs each collector behind a catch-all, so that a
 * throw costs only the rest of that collector's lines: those already appended stay, followed by
 * "Error" and its name.
 */
#include "collectors/collector.h"

#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

void Collector::AppendLine(std::string_view label, std::string_view value) {
  // Qualified because the member hides the free function of the same name.
  veyrant::AppendLine(state.ReportText, label, value);
}

void Collector::AppendFact(std::string_view label, std::string_view value) {
  // An empty value drops the label too; AppendLine has no such check.
  if (value.empty()) return;
  AppendLine(labels::Assigned(label), value);
}

void Collector::AppendItemFact(std::string_view label, std::string_view value) {
  if (value.empty()) return;
  AppendLine("\t" + labels::Assigned(label), value);
}

void Collector::AppendItem(std::string_view word, std::string_view name) {
  AppendLine(std::string(word) + " ", std::string(name) + ":");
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
