// [Resources], [CPU] and [Memory].
#include <string_view>

#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

// Fills three sections: free resources in percent, processor type and count, and memory sizes in
// megabytes. The collectors share nothing but the report, so each can run without the others. The
// memory lines are driven by a table that pairs a label with a field of the status record.
constexpr int32_t kGfsrSystemResources = 0;
constexpr int32_t kGfsrGdiResources = 1;
constexpr int32_t kGfsrUserResources = 2;

std::string Percent(int32_t value) { return PlainDecimal(value) + "%"; }

// Trim takes off any blank that the signed format puts around the digits.
std::string CountText(int32_t value) { return Trim(SignedDecimalText(value)); }

// The pointer to member names a field without needing a record, so the table can be a compile-time
// constant and be applied later to the status that was read. A further memory line needs only a
// further row.
struct MemoryRow {
  std::string_view label;
  uint64_t MemoryStatus::*field;
};

// Physical, virtual, page file: not the order of the record.
constexpr MemoryRow kMemoryRows[] = {
    {"Physical Memory Total = ", &MemoryStatus::ullTotalPhys},
    {"Physical Memory Available = ", &MemoryStatus::ullAvailPhys},
    {"Virtual Memory Total = ", &MemoryStatus::ullTotalVirtual},
    {"Virtual Memory Available = ", &MemoryStatus::ullAvailVirtual},
    {"Page File Total = ", &MemoryStatus::ullTotalPageFile},
    {"Page File Available = ", &MemoryStatus::ullAvailPageFile},
};

void CollectFreeResources(Collector& c) {
  c.Append(Line("Free System Resources = ",
                Percent(c.os.MyGetFreeSystemResources32(kGfsrSystemResources))));
  c.Append(
      Line("Free GDI Resources = ", Percent(c.os.MyGetFreeSystemResources32(kGfsrGdiResources))));
  c.Append(
      Line("Free User Resources = ", Percent(c.os.MyGetFreeSystemResources32(kGfsrUserResources))));
}

void CollectSystemInfo(Collector& c) {
  SystemInfo info;
  c.os.GetSystemInfo(info);
  c.Append(Line("Processor type = ", CountText(info.dwProcessorType)));
  c.Append(Line("Number of procesors = ", CountText(info.dwNumberOfProcessors)));
}

void CollectTotalMemory(Collector& c) {
  // 64-bit counts: a 32-bit record is wrong on every machine past 4 GiB.
  MemoryStatus status;
  // Asked once before the loop, so all rows describe the same moment.
  c.os.GlobalMemoryStatusEx(status);
  for (const MemoryRow& row : kMemoryRows) {
    // The cast to double is exact for byte counts up to 2^53, which is 8 PiB.
    const double megabytes = Megabytes(static_cast<double>(status.*row.field));
    // Trimmed before the unit is added, so the blank in front of "Mb" stays.
    c.Append(Line(row.label, Trim(FormatPattern(megabytes, kPatternThousands)) + " Mb"));
  }
}

}  // namespace

const NamedCollector Get_FreeResources{"Get_FreeResources", CollectFreeResources};
const NamedCollector Get_SystemInfo{"Get_SystemInfo", CollectSystemInfo};
const NamedCollector Get_TotalMemory{"Get_TotalMemory", CollectTotalMemory};

}  // namespace veyrant
