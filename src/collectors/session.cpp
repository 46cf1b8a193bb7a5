// [Session]: the desktop the user works in.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/labels.h"

namespace veyrant {

namespace {

// All five facts come from a single ReadSession call made before anything is appended, so when it
// raises RuntimeError this collector has not yet written a line.
void CollectSession(Collector& c) {
  using namespace labels;
  const SessionFacts facts = c.os.ReadSession();
  c.AppendFact(kDesktop, facts.desktop);
  c.AppendFact(kWindowManager, facts.windowManager);
  c.AppendFact(kSessionType, facts.sessionType);
  c.AppendFact(kEdition, facts.edition);
  c.AppendFact(kShell, facts.shell);
}

}  // namespace

const NamedCollector Get_Session{"Get_Session", CollectSession};

}  // namespace veyrant
