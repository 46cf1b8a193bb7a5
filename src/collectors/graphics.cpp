// [Graphics]: each adapter, each connected output, and the display server.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/labels.h"
#include "rules/quantities.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

// Takes one snapshot of the graphics facts and writes a block per adapter, then a block per
// output, then the display server. Empty strings leave no line, as AppendItemFact drops them; the
// numbers have no such empty form, so each is tested here before it is formatted.
void CollectGraphics(Collector& c) {
  using namespace labels;
  const GraphicsFacts facts = c.os.ReadGraphics();
  for (const GraphicsAdapterFacts& adapter : facts.adapters) {
    c.AppendItem(kAdapterBlock, adapter.id);
    c.AppendItemFact(kVendor, adapter.vendor);
    c.AppendItemFact(kModel, adapter.model);
    c.AppendItemFact(kDriver, adapter.driver);
    if (adapter.videoMemoryBytes)
      c.AppendItemFact(kVideoMemory, SizeText(*adapter.videoMemoryBytes));
  }
  for (const DisplayOutputFacts& output : facts.outputs) {
    c.AppendItem(kOutputBlock, output.name);
    // One zero side drops the whole line, so 1920 by 0 is not shown as a resolution.
    if (output.width != 0 && output.height != 0)
      c.AppendItemFact(kResolution,
                       PlainDecimal(output.width) + " x " + PlainDecimal(output.height));
    // Some systems say 0 Hz for "the hardware's default".
    if (output.refreshHertz && *output.refreshHertz > 0)
      c.AppendItemFact(kRefreshRate, QuantityText(*output.refreshHertz, "Hz"));
    if (output.scalePercent) c.AppendItemFact(kScale, PercentText(*output.scalePercent));
  }
  // This belongs to the whole section rather than to the last output, hence AppendFact without the
  // item's indent.
  c.AppendFact(kDisplayServer, facts.displayServer);
}

}  // namespace

const NamedCollector Get_Graphics{"Get_Graphics", CollectGraphics};

}  // namespace veyrant
