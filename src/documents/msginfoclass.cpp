/*
 * Ties a message to its mark in the editor text, which goes when the message is destroyed, and
 * turns its group bits and category into a kind number and a display text.
 */
#include "documents/msginfoclass.h"

#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"

msginfoclass::~msginfoclass()
{
    if (fileInfo && fileInfo->document && markNumber >= 0)
        fileInfo->removeMessageMark(fileInfo->document, markNumber, 1);
}

int32_t msginfoclass::getGroupKind() const
{
    if (groupFlags & kGroupStyles)
        return kGroupKindStyles;
    if (groupFlags & kGroupAccessibility)
        return kGroupKindAccessibility;
    return kGroupKindOther;
}

// With both group bits set the prefix says Accessibility, although getGroupKind answers styles;
// category "Links" without bits gives "(Grouped->Links) ".
void msginfoclass::getTextWithGroup(StrStoreW &out, bool append) const
{
    if (!append)
        out.clear();
    StrStoreW prefix;
    if (groupFlags & kGroupAccessibility)
        prefix = u"Accessibility";
    else if (groupFlags & kGroupStyles)
        prefix = u"Styles";
    if (!category.isEmpty()) {
        if (prefix.isEmpty())
            prefix = u"Grouped";
        prefix.append(u"->");
        prefix.append(category);
    }
    if (!prefix.isEmpty()) {
        out.append(u"(");
        out.append(prefix);
        out.append(u") ");
    }
    out.append(text);
}
