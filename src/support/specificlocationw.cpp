/*
 * Text form of a location.
 */
#include "support/specificlocationw.h"
#include "support/strstorew.h"

StrStoreW &appendLocationLineColumn(StrStoreW &target, const SpecificLocationW &location)
{
    target.append(StrStoreW(location.line));
    target.append(u':');
    target.append(StrStoreW(location.character));
    return target;
}
