/*
 * Remembers the sender and kind of the latest use and shows a tip, at most once, when a repeatable
 * sender comes twice in a row.
 */
#include "tools/repeatlast.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "tools/tjyxtipform.h"

bool RepeatLastClass::isRepeatableSender(const QObject *sender) const
{
    return sender && !(isEditorView && isEditorView(sender));
}

void RepeatLastClass::remember(QObject *sender, int usedKind)
{
    // Must precede the assignments below, which would make every sender equal to item.
    if (isRepeatableSender(sender) && sender == item)
        showRepeatTip();
    kind = usedKind;
    item = sender;
}

void RepeatLastClass::reset()
{
    kind = kNone;
    item = nullptr;
}

void RepeatLastClass::showRepeatTip()
{
    if (m_tipShown || !prg || !prg->ifc || !(prg->ifc->tipFlags & kTipBit))
        return;
    m_tipShown = true;
    showTip(nullptr, QString::fromUtf16(kTip), &prg->ifc->tipFlags, kTipBit, 0);
}
