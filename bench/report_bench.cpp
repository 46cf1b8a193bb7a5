// How long the report run and each collector take: the whole run on the
// scripted backend (the engine's own cost) and every collector on this
// machine's backend (what a user waits for).
#include <benchmark/benchmark.h>

#include <clocale>

#include "collectors/collectors.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "report/run/report.h"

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

template <void (*Get)(Collector&)>
void OnHost(benchmark::State& state) {
  auto os = veyrant::MakeHostPlatform();
  ReportState report;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    report.ReportText.clear();
    Collector c{*os, report};
    Get(c);
    benchmark::DoNotOptimize(report.ReportText.size());
  }
}

#define VEYRANT_COLLECTOR(name) \
  BENCHMARK(OnHost<veyrant::name>)->Name(#name)->Unit(benchmark::kMicrosecond)
VEYRANT_COLLECTOR(Get_DateTime);
VEYRANT_COLLECTOR(Get_ComputerName);
VEYRANT_COLLECTOR(Get_UserName);
VEYRANT_COLLECTOR(Get_OperatingSystem);
VEYRANT_COLLECTOR(Get_LastBootState);
VEYRANT_COLLECTOR(Get_SysDirectory);
VEYRANT_COLLECTOR(Get_SpecialFolder);
VEYRANT_COLLECTOR(Get_Environment);
VEYRANT_COLLECTOR(Get_RegionLocale);
VEYRANT_COLLECTOR(Get_FreeResources);
VEYRANT_COLLECTOR(Get_SystemInfo);
VEYRANT_COLLECTOR(Get_TotalMemory);
VEYRANT_COLLECTOR(Get_DriveInfo);
VEYRANT_COLLECTOR(Get_Screen);
VEYRANT_COLLECTOR(Get_SoundDevice);
VEYRANT_COLLECTOR(Get_Ports);
VEYRANT_COLLECTOR(Get_Networked);
VEYRANT_COLLECTOR(Get_Printers);

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
