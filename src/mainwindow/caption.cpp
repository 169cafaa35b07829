/*
 * Assembles the caption from its arguments alone, so equal arguments give equal text.
 */
#include "mainwindow/caption.h"

using namespace qx::mainwindow;

QString buildCaptionText(const std::optional<CaptionDocument> &document, bool shuttingDown, bool outOfDate)
{
    if (shuttingDown)
        return QString::fromUtf16(caption::kShuttingDown);
    QString text;
    if (document) {
        text = document->name.isEmpty() ? QString::fromUtf16(caption::kUntitled) : document->name;
        if (document->modified)
            text += QString::fromUtf16(caption::kModifiedMark);
        if (document->readOnly)
            text += QString::fromUtf16(caption::kReadOnlyMark);
    }
    // Text is empty here when there is no document, so the separator is skipped and the caption
    // starts with the product name; a modified untitled document has "[Untitled]**" by now.
    if (!text.isEmpty())
        text += QString::fromUtf16(caption::kSeparator);
    text += QString::fromUtf16(caption::kProductName);
    if (outOfDate)
        text += QString::fromUtf16(caption::kOutOfDate);
    return text;
}
