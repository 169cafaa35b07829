/*
 * Remembers the last repeatable command and its item for F4, and offers the F4 tip when the same
 * item comes twice in a row.
 */
#include "mainwindow/repeatlast.h"

#include "core/prgclass.h"
#include "mainwindow/tpyxqeform.h"

#include <Qsci/qsciscintilla.h>

bool RepeatLastClass::isRepeatableSender(const TPYXQEForm &form, const QObject *sender)
{
    return sender && sender != form.LMDEdit1 && sender != form.LMDEdit2;
}

void RepeatLastClass::record(TPYXQEForm &form, QObject *sender, int newKind)
{
    if (!isRepeatableSender(form, sender))
        return;
    // Compared before item is overwritten below. A destroyed item has turned null in the QPointer,
    // so it can't match.
    if (sender == item)
        showRepeatTip(form);
    kind = newKind;
    item = sender;
}

void RepeatLastClass::showRepeatTip(TPYXQEForm &form)
{
    if (m_tipShown || !prg || !prg->ifc)
        return;
    m_tipShown = true;
    form.showTip(QString::fromUtf16(kRepeatTipText), &prg->ifc->tipFlags, kRepeatTipBit);
}

void RepeatLastClass::clear()
{
    kind = kNone;
    item = nullptr;
}
