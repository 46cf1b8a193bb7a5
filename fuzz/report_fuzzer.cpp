// One report run on a platform that answers from the input; a run that
// breaks a rule of the report, or does not give back what it took, aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

#include "fuzzed_platform.h"
#include "report/run/report.h"
#include "report_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::string fault;
  {
    veyrant::fuzzing::FuzzedPlatform os(in);
    veyrant::ReportState state;
    fault = veyrant::fuzzing::CheckReport(veyrant::BuildReport(os, state));
    if (fault.empty()) fault = os.Leftovers();
  }
  if (!fault.empty()) {
    std::fprintf(stderr, "Report rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
