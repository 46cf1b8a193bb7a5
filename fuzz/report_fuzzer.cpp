// One report run on a platform that answers from the input; a run that
// breaks a rule of the report, or does not give back what it took, or whose
// report the reading tools mishandle, aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

#include "fuzzed_platform.h"
#include "reading_invariants.h"
#include "report_invariants.h"
#include "run/report.h"
#include "run/sections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::string fault;
  {
    const bool details = in.ConsumeBool();
    veyrant::fuzzing::FuzzedPlatform os(in);
    veyrant::ReportState state;
    const std::string report = veyrant::BuildReport(
        os, state, [&](const veyrant::Section& s) { return details || veyrant::InPlainReport(s); });
    fault = veyrant::fuzzing::CheckReport(report, details);
    if (fault.empty()) fault = os.Leftovers();
    // What the run wrote, read back as scripts read it.
    if (fault.empty()) fault = veyrant::fuzzing::CheckReadingOfReport(report);
  }
  if (!fault.empty()) {
    std::fprintf(stderr, "Report rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
