/*
 * Small adapters between the form's Qt types and the document, task dialog and settings classes.
 * They hold no state of their own, and all but askBox check for a missing object first.
 */
#include "mainwindow/documents/formdocuments.h"

#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "tools/tjyxtipform.h"

#include <QTabBar>
#include <QVariant>

namespace formdocs {

tabinfoclass *tabInfoOf(QTabBar *tabControl)
{
    if (!tabControl)
        return nullptr;
    // The cast is unchecked: the property must hold a tabinfoclass pointer stored as void *. An
    // unset property gives null.
    return static_cast<tabinfoclass *>(tabControl->property(tabinfoclass::kTagProperty).value<void *>());
}

int32_t askBox(QWidget *owner, const QString &content, const QString &title, uint32_t type,
               const QString &instruction, JyxTDInfo *info)
{
    // These copies own the UTF-16 buffers and must outlive the call below.
    const std::u16string c = content.toStdU16String();
    const std::u16string t = title.toStdU16String();
    const std::u16string i = instruction.toStdU16String();
    // A null QString passes no text at all, while an empty one passes a pointer to "".
    return JyxTaskDialogMBW(owner, content.isNull() ? nullptr : c.c_str(), t.c_str(), type | JyxMB::kSetForeground,
                            instruction.isNull() ? nullptr : i.c_str(), info);
}

QString quotedName(fileinfoclass *doc)
{
    StrStoreW out;
    if (doc)
        doc->getQuotedName(out, 1);
    return out.toQString();
}

QString encodingSuffix(fileinfoclass *doc, bool copy)
{
    StrStoreW out;
    if (doc)
        doc->getEncodingName(out, 1 | 2 | (copy ? 4 : 0));
    return out.toQString();
}

void showOnceTip(QWidget *owner, const QString &text, uint32_t bit)
{
    // The flags go by address so that the tip can clear its bit.
    if (prg && prg->ifc)
        showTip(owner, text, &prg->ifc->tipFlags, bit, 0);
}

void debugLog(const QString &line)
{
    if (prg && (prg->global.debugFlags & GlobalConfigClass::kDebugLogOn))
        prg->global.appendDebugLogLine(StrStoreW(line));
}

} // namespace formdocs
