// [General]: date, time, computer and user.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/ansi_buffer.h"
#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

// Asks the platform for the date, time, computer name and user name through ANSI buffers and
// appends one labelled line for each. The date and time texts are cut by the count their calls
// return, while the two name texts are trimmed out of the buffer whatever their calls report.
// CollectComputerName also leaves the name in the report state.
constexpr std::size_t kNameBuffer = 255;

// Date and time come back with their NUL counted, like locale items.
std::string DateText(Platform& os) {
  AnsiBuffer buffer(os, 256, '\0');
  return buffer.TextOfCountWithNul(os, os.GetDateFormatA(buffer.Span()));
}

std::string TimeText(Platform& os) {
  AnsiBuffer buffer(os, 256, '\0');
  return buffer.TextOfCountWithNul(os, os.GetTimeFormatA(buffer.Span()));
}

void CollectDateTime(Collector& c) {
  c.Append(Line(labels::Assigned(labels::kDate), DateText(c.os)));
  // If the time call throws, the date line is already in the report and stays there.
  c.Append(Line(labels::Assigned(labels::kTime), TimeText(c.os)));
}

void CollectComputerName(Collector& c) {
  AnsiBuffer buffer(c.os, kNameBuffer);
  uint32_t size = buffer.Size();
  c.os.GetComputerNameA(buffer.Span(), size);  // a failed call leaves the blanks
  const std::string name = buffer.TrimNullText(c.os);
  c.Append(Line(labels::Assigned(labels::kComputerName), name));
  // Set last, so an exception further up keeps the earlier name.
  c.state.LastComputerName = name;
}

void CollectUserName(Collector& c) {
  AnsiBuffer buffer(c.os, kNameBuffer);
  uint32_t size = buffer.Size();
  c.os.GetUserNameA(buffer.Span(), size);
  c.Append(Line(labels::Assigned(labels::kUserName), buffer.TrimNullText(c.os)));
}

}  // namespace

const NamedCollector Get_DateTime{"Get_DateTime", CollectDateTime};
const NamedCollector Get_ComputerName{"Get_ComputerName", CollectComputerName};
const NamedCollector Get_UserName{"Get_UserName", CollectUserName};

}  // namespace veyrant
