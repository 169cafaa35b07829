/*
 * In-place cutting of plain texts.
 */
#include "support/textcut.h"

#include "support/textsearch.h"

bool truncateTextAtLastBackslash(char16_t *text, uint32_t options)
{
    char16_t *slash = findLastChar(text, u'\\');
    if (!slash)
        return false;
    // The index picks the overwritten unit: "a\b" becomes "a\", or "a" with
    // kTruncateDropBackslash.
    slash[(options & kTruncateDropBackslash) ? 0 : 1] = 0;
    return true;
}
