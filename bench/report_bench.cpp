// How long the report run and each collector take: the whole run on the
// scripted backend (the engine's own cost) and every collector on this
// machine's backend (what a user waits for).
#include <benchmark/benchmark.h>

#include <clocale>
#include <string>

#include "fake_platform.h"
#include "platform/platform.h"
#include "report/run/report.h"
#include "report/run/sections.h"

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

void OnHost(benchmark::State& state, veyrant::CollectorFn collector) {
  auto os = veyrant::MakeHostPlatform();
  ReportState report;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    report.ReportText.clear();
    Collector c{*os, report, veyrant::RunTrapped};
    veyrant::RunTrapped(c, collector);
    benchmark::DoNotOptimize(report.ReportText.size());
  }
}

// One benchmark per collector the run calls, named as the table names it.
void RegisterCollectors() {
  for (const veyrant::Section& section : veyrant::ReportSections())
    for (const veyrant::NamedCollector& collector : section.collectors)
      benchmark::RegisterBenchmark(std::string(collector.name).c_str(), OnHost, collector.run)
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
