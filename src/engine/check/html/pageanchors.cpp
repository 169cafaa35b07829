#include "engine/check/html/pageanchors.h"

namespace qx::engine {

PageAnchors pageAnchors(std::u16string_view text)
{
    const MarkupScan scan(text);
    PageAnchors anchors;
    forEachAnchor(scan, [&](std::u16string_view value) { anchors.emplace(value); });
    return anchors;
}

} // namespace qx::engine
