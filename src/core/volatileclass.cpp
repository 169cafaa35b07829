/*
 * Sets up the run-time state and runs the command queue's entry side. The constructor looks for
 * the temporary folder and builds the inserters; a missing folder is only noted there, because the
 * box needs the port that setMainWindowPort supplies later. queueCommand adds to the own queue or
 * to the holder's list, and quitPending searches both for a quit entry.
 */
#include "core/volatileclass.h"

#include "core/globalconfigclass.h"
#include "core/mainwindowport.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct InserterDefault {
    uint32_t kind;
    int32_t top;
    int32_t left;
    const char16_t *caption;
    const char16_t *toolbarName;
    const char16_t *registryPrefix;
    const char16_t *defaultFileName;
};

// Slots 0 to 4, in this order.
constexpr InserterDefault kInserters[] = {
    {0x0001, 100, 10, u"HTML Inserter", u"TagInserterMenuSPX", u"TagInserter", u"taginsertercfg.txt"},
    {0x0002, 150, 20, u"CSS Inserter", u"CSSInserterMenuSPX", u"CSSInserter", u"cssinsertercfg.txt"},
    {0x2000, 200, 30, u"User Inserter", u"UserInserterMenuSPX", u"UserInserter", u"userinsertercfg.txt"},
    {0x4000, 250, 40, u"JavaScript Inserter", u"JavaScriptInserterMenuSPX", u"JavaScriptInserter", u"javascriptinsertercfg.txt"},
    {0x1000, 300, 50, u"PHP Inserter", u"PHPInserterMenuSPX", u"PHPInserter", u"phpinsertercfg.txt"},
};

void addEntry(StringArrayStoreW &list, const QString &text, uint32_t options)
{
    // kQueueAtFront is the inverse of kAtEnd, so options 0 appends, while options 3 removes an
    // equal entry and inserts at the front.
    uint32_t addOptions = StringArrayStoreW::kNoMaximum;
    if (options & volatileclass::kQueueOnce)
        addOptions |= StringArrayStoreW::kRemoveEqual;
    if (!(options & volatileclass::kQueueAtFront))
        addOptions |= StringArrayStoreW::kAtEnd;
    StrStoreW entry(text);
    list.addStringEx2(&entry, nullptr, addOptions | StringArrayStoreW::kTakeBuffer);
}

} // namespace

volatileclass::volatileclass()
{
    // The documents belong to openDocuments; owning them here as well would delete them twice.
    documentsBeingClosed.ownsItems = false;
    getTempFolderPath(tempFolder);
    // A plain file at that path counts as missing too, since only a directory can hold temporary
    // files.
    m_tempMissing = tempFolder.isEmpty() || !QFileInfo(tempFolder.toQString()).isDir();
    // An unusable private folder leaves tempFolder empty (nothing may be
    // written there), but the box names the folder that was tried.
    m_tempFolderTried = tempFolder.isEmpty() ? qx::platform::tempFolderPath() : tempFolder.toQString();
    createInserters();
}

volatileclass::~volatileclass() = default;

void volatileclass::createInserters()
{
    // The row order of kInserters fixes the slot order, so moving a row changes which inserter a
    // slot index yields.
    for (const InserterDefault &d : kInserters)
        inserters.appendPointer(new inserterclass(d.kind, d.top, d.left, d.caption, d.toolbarName, d.registryPrefix,
                                                  d.defaultFileName));
}

void volatileclass::setMainWindowPort(MainWindowPort *port)
{
    m_port = port;
    if (m_port && m_tempMissing && !m_tempMissingReported)
        reportMissingTempFolder();
}

void volatileclass::reportMissingTempFolder()
{
    // Set before the box opens, so a port set while it is showing does not bring up a second one.
    m_tempMissingReported = true;
    const QString instruction = QStringLiteral("The temporary folder \"") + m_tempFolderTried +
                                QStringLiteral("\" does not exist.");
    m_port->showErrorBox(QString::fromUtf16(kTempMissingTitle), instruction, QString::fromUtf16(kTempMissingContent));
}

void volatileclass::queueCommand(const QString &text, uint32_t options)
{
    if (text.isEmpty())
        return;
    StringArrayStoreW *target = &commandQueue;
    // With H held, A and B waiting and C new, the held list becomes H, A, B, C, or C, H, A, B with
    // kQueueAtFront. Merging first also lets kQueueOnce find an equal entry from either list.
    if (m_holder && m_holder->holdsQueue()) {
        // Entries already waiting move ahead of the new one, in their order.
        StringArrayStoreW &held = m_holder->heldCommands();
        held.appendAll(commandQueue);
        commandQueue.clear();
        target = &held;
    }
    addEntry(*target, text, options);
    if (m_port && text.compare(QStringView(kQuitCommand), Qt::CaseInsensitive) == 0)
        m_port->setStatusText(QString::fromUtf16(kQuitStatusText), QColor(Qt::darkBlue));
}

namespace {

bool holdsQuit(const StringArrayStoreW &entries)
{
    for (uint32_t i = 0; i < entries.inarray; ++i) {
        const StringArrayStoreObject *entry = entries.item(int(i));
        // Surrounding blanks and case are ignored and more text may follow, so " -quit now"
        // counts.
        if (entry && entry->toQString().trimmed().startsWith(QStringView(volatileclass::kQuitCommand), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

bool volatileclass::quitPending() const
{
    if (runFlags & kQuitRequested)
        return true;
    // The held list is searched whether or not the holder holds the queue at the moment, so a quit
    // entry still waiting there is found.
    return holdsQuit(commandQueue) || (m_holder && holdsQuit(m_holder->heldCommands()));
}
