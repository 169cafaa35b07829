/*
 * Keeps the installed port and supplies the answers used when there is none. The default download
 * handler never takes a record over: outside shutdown it deletes the body file, reports an empty
 * body if the record wants that, and returns false, which leaves the record to the fetch.
 */
#include "documents/web/webport.h"

#include "core/engine/engineentrypoints.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/documentsport.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/tupdatecheckform.h"
#include "engine_ids.h"

#include <QFile>
#include <QFileInfo>

namespace {
WebPort g_defaultPort;
WebPort *g_port = nullptr;
} // namespace

WebPort &webPort()
{
    return g_port ? *g_port : g_defaultPort;
}

void setWebPort(WebPort *port)
{
    g_port = port;
}

QWidget *webMessageOwner(const fileinfoextraclass *record)
{
    if (record && record->progressWindow && record->progressWindow->isVisible())
        return record->progressWindow.data();
    return webPort().mainForm();
}

bool WebPort::httpsAvailable()
{
    return pyx.PYXGetInteger3EZ && pyx.PYXGetInteger3EZ(qx::engine::id::kTlsAvailable) != 0;
}

bool WebPort::openDownloadedDocument(fileinfoextraclass *record)
{
    // A null record or a shutdown returns before the file is touched, so the body stays on disk.
    if (!record || (prg && prg->vol && prg->vol->shuttingDown))
        return false;
    const QString path = record->bodyFilePath.toQString();
    const QFileInfo body(path);
    if (body.exists() && body.size() > 0) {
        // Nothing here can open a document; the main window's port does.
        QFile::remove(path);
        return false;
    }
    // Reached for a missing or zero-length file; removing a missing one merely fails, and the
    // result is ignored.
    QFile::remove(path);
    if (!record->reportsEmptyBody())
        return false;
    documentsPort().setStatusBarText(QStringLiteral("Document is empty."),
                                     DocumentsPort::kStatusNavy | DocumentsPort::kStatusBeep);
    JyxTaskDialogMBW(webMessageOwner(record), nullptr, u"PYX Quillox: Document Empty",
                     JyxMB::kOk | JyxMB::kIconInformation, u"Document is empty.", nullptr);
    return false;
}
