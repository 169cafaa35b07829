/*
 * Keeps the single installed port and supplies the answers used when none is installed or a port
 * does not override them. Callers go through documentsPort(), which falls back to a default
 * object. The message box turns kBox* flags into a task dialog type and mirrors its text to the
 * status bar.
 */
#include "documents/documentsport.h"

#include "core/prgclass.h"
#include "core/windows/jyxtdinfo.h"
#include "documents/editor/editdocument.h"

#include <QWidget>

namespace {
DocumentsPort *g_port = nullptr;
} // namespace

DocumentsPort &documentsPort()
{
    // Built on first use, so callers always get a valid reference and need no null check.
    static DocumentsPort none;
    return g_port ? *g_port : none;
}

void setDocumentsPort(DocumentsPort *port)
{
    g_port = port;
}

int DocumentsPort::setStatusBarText(const QString &, uint32_t)
{
    return 0;
}

int DocumentsPort::showMessageBox(const QString &text, const QString &title, uint32_t flags, const QString &instruction)
{
    return showMessageBox(text, title, flags, instruction, QString());
}

int DocumentsPort::showMessageBox(const QString &text, const QString &title, uint32_t flags, const QString &instruction,
                                  const QString &footer)
{
    // The first matching flag decides the icon: kBoxError with kBoxWarning (0x9) gives the error
    // icon.
    uint32_t type = JyxMB::kSetForeground;
    if (flags & kBoxQuestion)
        type |= JyxMB::kYesNo | JyxMB::kIconQuestion;
    else if (flags & kBoxError)
        type |= JyxMB::kIconError;
    else if (flags & kBoxWarning)
        type |= JyxMB::kIconWarning;
    else if (flags & kBoxInformation)
        type |= JyxMB::kIconInformation;
    if (!(flags & kBoxNoStatus))
        setStatusBarText(text.isEmpty() ? instruction : text, (flags & kBoxError) ? kStatusRed : 0);
    // These copies must outlive the dialog call, which gets only pointers into them.
    const std::u16string t = text.toStdU16String();
    const std::u16string c = title.toStdU16String();
    const std::u16string i = instruction.toStdU16String();
    const std::u16string f = footer.toStdU16String();
    JyxTDInfo info;
    if (!footer.isEmpty())
        info.setFooterInformation(f.c_str(), 0);
    return JyxTaskDialogMBW(nullptr, t.c_str(), c.c_str(), type, instruction.isNull() ? nullptr : i.c_str(),
                            footer.isEmpty() ? nullptr : &info);
}

void DocumentsPort::focusControl(QWidget *control)
{
    if (!control || (prg && prg->vol && prg->vol->shuttingDown))
        return;
    control->setFocus();
}

void DocumentsPort::retireEditDocument(EditDocument *doc)
{
    // Deletion waits for the event loop, so methods of the document still running can return
    // first.
    if (doc)
        doc->deleteLater();
}

void DocumentsPort::showStandardNotice(uint32_t flags)
{
    if (flags & 1)
        showMessageBox(QStringLiteral("There are no messages available."), QStringLiteral("PYX Quillox: No Messages"),
                       kBoxInformation | kBoxNoStatus, QStringLiteral("No messages available."));
}
