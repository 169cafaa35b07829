#include "core/volatileclass.h"

#include "core/globalconfigclass.h"
#include "core/mainwindowport.h"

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
};

// Slots 0 to 4, in this order.
constexpr InserterDefault kInserters[] = {
    {0x0001, 100, 10, u"HTML Inserter", u"TagInserterMenuSPX", u"TagInserter"},
    {0x0002, 150, 20, u"CSS Inserter", u"CSSInserterMenuSPX", u"CSSInserter"},
    {0x2000, 200, 30, u"User Inserter", u"UserInserterMenuSPX", u"UserInserter"},
    {0x4000, 250, 40, u"JavaScript Inserter", u"JavaScriptInserterMenuSPX", u"JavaScriptInserter"},
    {0x1000, 300, 50, u"PHP Inserter", u"PHPInserterMenuSPX", u"PHPInserter"},
};

void removeEqualIgnoringCase(QStringList &list, const QString &text)
{
    list.removeIf([&](const QString &entry) { return entry.compare(text, Qt::CaseInsensitive) == 0; });
}

void addEntry(QStringList &list, const QString &text, uint32_t options)
{
    if (options & volatileclass::kQueueOnce)
        removeEqualIgnoringCase(list, text);
    if (options & volatileclass::kQueueAtFront)
        list.prepend(text);
    else
        list.append(text);
}

} // namespace

volatileclass::volatileclass()
{
    getTempFolderPath(tempFolder);
    m_tempMissing = tempFolder.isEmpty() || !QFileInfo(tempFolder.toQString()).isDir();
    createInserters();
}

volatileclass::~volatileclass() = default;

void volatileclass::createInserters()
{
    for (const InserterDefault &d : kInserters)
        inserters.appendPointer(new inserterclass(d.kind, d.top, d.left, d.caption, d.toolbarName, d.registryPrefix));
}

void volatileclass::setMainWindowPort(MainWindowPort *port)
{
    m_port = port;
    if (m_port && m_tempMissing && !m_tempMissingReported)
        reportMissingTempFolder();
}

void volatileclass::reportMissingTempFolder()
{
    m_tempMissingReported = true;
    const QString instruction = QStringLiteral("The temporary folder \"") + tempFolder.toQString() +
                                QStringLiteral("\" does not exist.");
    m_port->showErrorBox(QString::fromUtf16(kTempMissingTitle), instruction, QString::fromUtf16(kTempMissingContent));
}

void volatileclass::queueCommand(const QString &text, uint32_t options)
{
    if (text.isEmpty())
        return;
    QStringList *target = &commandQueue;
    if (m_holder && m_holder->holdsQueue()) {
        // Entries already waiting move ahead of the new one, in their order.
        QStringList &held = m_holder->heldCommands();
        held.append(commandQueue);
        commandQueue.clear();
        target = &held;
    }
    addEntry(*target, text, options);
    if (m_port && text.compare(QStringView(kQuitCommand), Qt::CaseInsensitive) == 0)
        m_port->setStatusText(QString::fromUtf16(kQuitStatusText), QColor(Qt::darkBlue));
}
