// How long the report run and each collector take: the whole run on the
// scripted backend (the engine's own cost) and every collector on this
// machine's backend (what a user waits for); and how the reading tools'
// cost grows with a report's size.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "reading/compare.h"
#include "reading/json.h"
#include "reading/redact.h"
#include "reading/report_document.h"
#include "reading/saved_report.h"
#include "reading/summary.h"
#include "run/report.h"
#include "run/sections.h"

namespace {

using veyrant::Collector;
using veyrant::ReportState;

void ReportOnFake(benchmark::State& state) {
  veyrant::testing::FakePlatform os;
  ReportState report;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    os.calls.clear();
    benchmark::DoNotOptimize(veyrant::BuildReport(os, report).size());
  }
}
BENCHMARK(ReportOnFake);

void ReportOnHost(benchmark::State& state) {
  auto os = veyrant::MakeHostPlatform();
  ReportState report;
  for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    benchmark::DoNotOptimize(veyrant::BuildReport(*os, report).size());
}
BENCHMARK(ReportOnHost)->Unit(benchmark::kMillisecond);

// A report whose environment holds n variables, each with an address of
// its own: every address is a value to hide, so the redaction's cost shows
// whether it grows with the text alone.
std::string ReportWithAddresses(int64_t n) {
  std::string text =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nComputer Name = kestrel\r\n"
      "User Name = dana\r\n\r\n[Environment]\r\n";
  for (int64_t i = 0; i < n; ++i)
    text += "V" + std::to_string(i) + "=http://10." + std::to_string(i / 65536 % 256) + "." +
            std::to_string(i / 256 % 256) + "." + std::to_string(i % 256) +
            ":8080/home/dana/kestrel\r\n";
  return text + "\r\n[Network]\r\nIP Host Name = kestrel\r\n\r\n";
}

void Redact(benchmark::State& state) {
  const std::string text = ReportWithAddresses(state.range(0));
  for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    benchmark::DoNotOptimize(veyrant::RedactReport(text).size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Redact)
    ->RangeMultiplier(2)
    ->Range(1000, 16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Parsing and comparing two reports of n sections.
void Compare(benchmark::State& state) {
  std::string text = "[General]\r\nApplication = Veyrant, Version 1.3.12\r\n";
  for (int64_t i = 0; i < state.range(0); ++i)
    text += "\r\n[S" + std::to_string(i) + "]\r\nA = " + std::to_string(i) + "\r\n";
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    const veyrant::ReportDocument a = veyrant::ParseReport(text);
    const veyrant::ReportDocument b = veyrant::ParseReport(text);
    benchmark::DoNotOptimize(veyrant::CompareReports(a, b, false).size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Compare)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The summary of n saved reports as --summary reads them: half of them
// text, half JSON, every machine with its own name and address, one in ten
// with other memory and one in a hundred with a printer of its own.
void Summary(benchmark::State& state) {
  auto os = veyrant::MakeHostPlatform();
  ReportState report;
  const std::string base = veyrant::BuildReport(*os, report);
  const auto replaced = [](std::string text, const std::string& label, const std::string& value) {
    const std::size_t at = text.find(label + " = ");
    if (at == std::string::npos) return text;
    const std::size_t from = at + label.size() + 3;
    return text.replace(from, text.find('\r', from) - from, value);
  };
  std::vector<std::string> files;
  for (int64_t i = 0; i < state.range(0); ++i) {
    const std::string name = "ws" + std::to_string(i);
    std::string text = replaced(base, "Computer Name", name);
    text = replaced(text, "IP Host Name", name);
    text = replaced(text, "IP Addres",
                    "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256));
    if (i % 10 == 0) text = replaced(text, "Physical Memory Total", "8 192 Mb");
    if (i % 100 == 0)
      text += "Printer(9) = Floor" + std::to_string(i) + "  (HP LaserJet 4)\r\n\r\n";
    files.push_back(i % 2 == 0 ? text : veyrant::ReportJson(veyrant::ParseReport(text), false));
  }
  const veyrant::AnsiDecoder utf8 = [](std::string_view bytes) { return std::string(bytes); };
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    veyrant::SummaryBuilder builder;
    for (std::size_t i = 0; i < files.size(); ++i)
      builder.Add(*veyrant::ReadSavedReport(files[i], utf8), std::to_string(i) + ".json");
    benchmark::DoNotOptimize(veyrant::SummaryText(builder.Finish(false)).size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Summary)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

// This machine's report as --format json writes it, and read back as
// --compare and --summary read a JSON report.
void JsonOfReport(benchmark::State& state) {
  auto os = veyrant::MakeHostPlatform();
  ReportState report;
  const veyrant::ReportDocument document = veyrant::ParseReport(veyrant::BuildReport(*os, report));
  for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    benchmark::DoNotOptimize(veyrant::ReportJson(document, false).size());
}
BENCHMARK(JsonOfReport)->Unit(benchmark::kMicrosecond);

void ReportOfJson(benchmark::State& state) {
  auto os = veyrant::MakeHostPlatform();
  ReportState report;
  const std::string json =
      veyrant::ReportJson(veyrant::ParseReport(veyrant::BuildReport(*os, report)), false);
  for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    benchmark::DoNotOptimize(veyrant::ReportTextFromJson(json)->size());
}
BENCHMARK(ReportOfJson)->Unit(benchmark::kMicrosecond);

void OnHost(benchmark::State& state, const veyrant::NamedCollector& collector) {
  auto os = veyrant::MakeHostPlatform();
  ReportState report;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    report.ReportText.clear();
    Collector c{*os, report};
    c.Run(collector);
    benchmark::DoNotOptimize(report.ReportText.size());
  }
}

// The environment listing at 10 to 40,000 strings, as a run makes it (one
// snapshot when it starts): the time per string stays the same.
void EnvironmentOfSize(benchmark::State& state) {
  const auto strings = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < strings; ++i) {
    names.push_back("VEYRANT_BENCH_" + std::to_string(i));
    setenv(names.back().c_str(), "a value of some length", 1);
  }
  // No display and no CUPS server, so the run starts no helper of its own.
  const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  auto os = veyrant::MakeHostPlatform();
  ReportState report;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    report.ReportText.clear();
    os->ReportRunStarts();
    Collector c{*os, report};
    c.Run(veyrant::Get_Environment);
    os->ReportRunEnds();
    benchmark::DoNotOptimize(report.ReportText.size());
  }
  state.SetComplexityN(strings);
  for (const std::string& name : names) unsetenv(name.c_str());
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}
BENCHMARK(EnvironmentOfSize)
    ->RangeMultiplier(4)
    ->Range(10, 40000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// One benchmark per collector the run calls, named as the table names it.
void RegisterCollectors() {
  for (const veyrant::Section& section : veyrant::ReportSections())
    for (const veyrant::NamedCollector& collector : section.collectors)
      benchmark::RegisterBenchmark(std::string(collector.name).c_str(), OnHost, collector)
          ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  RegisterCollectors();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
