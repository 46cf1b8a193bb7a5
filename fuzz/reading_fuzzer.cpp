// Any bytes through the tools that read reports: parsing, JSON, redaction,
// compare and the reading of a file; a broken rule aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "reading_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string fault = veyrant::fuzzing::CheckReading(text);
  if (!fault.empty()) {
    std::fprintf(stderr, "Reading rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
