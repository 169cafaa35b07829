/*
 * Passes command lines from a newly started copy of the program to one already running. On the
 * receiving side a window's server listens under the window title and hands each text to
 * receiveCommandLine, which logs it and queues it as a command. On the sending side
 * handToFirstInstance takes a channel, such as findFirstInstance returns, and makes relative file
 * names absolute before sending, because the receiver may have another current folder.
 */
#include "core/windows/tpyxeditormessagewindow.h"

#include "core/commandlinewords.h"
#include "core/commandqueue.h"
#include "core/prgclass.h"
#include "support/linkpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

TPYXEditorMessageWindow *PYXEditorMessageWindow = nullptr;

namespace {

constexpr const char16_t *kNoChannelLine = u"The single-instance channel could not be opened: ";
constexpr const char16_t *kReceivedLine = u"Command line received: ";
constexpr const char *kNotAcknowledgedMessage =
    "quillox: the running editor did not take the command line (no answer from %s)\n";

// Whether a word of the line is a quit command (a script's "-b1 list -Quit"
// too), matched as the command queue matches it.
bool holdsQuitWord(const QString &commandLine)
{
    const StrStoreW line(commandLine);
    CommandLineWords reader(line.view());
    for (std::u16string_view raw = reader.nextRaw(); !raw.empty(); raw = reader.nextRaw()) {
        // Only the start of a word is compared, so a longer word that begins with the quit command
        // counts too.
        if (QStringView(raw.data(), qsizetype(raw.size()))
                .startsWith(QStringView(volatileclass::kQuitCommand), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

TPYXEditorMessageWindow::TPYXEditorMessageWindow(QWidget *owner)
    : QWidget(owner, Qt::Window), m_server([this](const QString &text) { return receiveCommandLine(text); })
{
    setObjectName(QString::fromUtf16(kObjectName));
    setWindowTitle(commandWindowCaption());
    resize(kClientWidth, kClientHeight);
    PYXEditorMessageWindow = this;
    if (!m_server.listen(windowTitle()) && prg)
        prg->global.appendDebugLogLine(StrStoreW(QString::fromUtf16(kNoChannelLine) + windowTitle()));
}

TPYXEditorMessageWindow::~TPYXEditorMessageWindow()
{
    // A window created later may have taken over the pointer; it then stays untouched.
    if (PYXEditorMessageWindow == this)
        PYXEditorMessageWindow = nullptr;
}

bool TPYXEditorMessageWindow::receiveCommandLine(const QString &commandLine)
{
    // Without the program's state, or during shutdown, the line is refused before anything is
    // logged or queued.
    if (!prg || !prg->vol || prg->vol->shuttingDown)
        return false;
    prg->global.appendDebugLogLine(StrStoreW(QString::fromUtf16(kReceivedLine) + commandLine));
    // The quit word stays in the line and is queued with the rest; the flag is set first so that
    // it already stands when the command runs.
    if (holdsQuitWord(commandLine))
        prg->vol->runFlags |= volatileclass::kQuitFromOutside;
    prg->vol->queueCommand(commandLine, 0);
    return true;
}

QString TPYXEditorMessageWindow::channelName() const
{
    return m_server.fullServerName();
}

QString commandWindowCaption()
{
    if (prg && prg->vol && prg->vol->commandWindowCaption)
        return prg->vol->commandWindowCaption->toQString();
    return QString::fromUtf16(TPYXEditorMessageWindow::kDefaultCaption);
}

QString findFirstInstance()
{
    const bool anyCaption = !(prg && prg->vol && prg->vol->commandWindowCaption);
    const QStringList live = qx::platform::liveChannels(commandWindowCaption(), anyCaption);
    return live.isEmpty() ? QString() : live.first();
}

int handToFirstInstance(const QString &channel, const QString &commandLine, int timeoutMs)
{
    if (channel.isEmpty())
        return kHandOverNoWindow;
    // A blank line is replaced by the bring-to-front command, so the running copy still gets
    // something to do.
    QString text = commandLine.trimmed().isEmpty() ? QString::fromUtf16(commandqueue::kBringToFront)
                                                   : absoluteFileWords(commandLine, QDir::currentPath());
    if (qx::platform::sendFrame(channel, text, timeoutMs) == qx::platform::HandOverResult::Delivered)
        return kHandOverDone;
    std::fprintf(stderr, kNotAcknowledgedMessage, QFile::encodeName(channel).constData());
    return kHandOverNotAcknowledged;
}

QString absoluteFileWords(const QString &commandLine, const QString &folder)
{
    const StrStoreW line(commandLine);
    CommandLineWords reader(line.view());
    QStringList words;
    bool changed = false;
    bool documents = false;
    const QDir base(folder);
    for (std::u16string_view raw = reader.nextRaw(); !raw.empty(); raw = reader.nextRaw()) {
        StrStoreW name(QStringView(raw.data(), qsizetype(raw.size())).toString());
        name.removeSurroundingQuotes();
        const QString path = name.toQString();
        // The first word decides for the whole line: without a leading dash the relative words are
        // taken as documents and converted even when no such file exists. After a leading dash,
        // only words that name something existing in the folder are converted.
        if (words.isEmpty())
            documents = !path.startsWith(QLatin1Char('-'));
        const bool relative = !path.isEmpty() && !QDir::isAbsolutePath(path) && !hasSchemeOrDrivePrefix(name);
        // A document to be made may not exist yet: it belongs here all the same.
        const bool convert = relative && (documents || (!path.startsWith(QLatin1Char('-'))
                                                        && QFileInfo::exists(base.filePath(path))));
        if (convert) {
            // The quotes were removed above, so a path with a space needs them again to stay one
            // word: "../my notes.txt" in /home/u/docs becomes "/home/u/my notes.txt", quotes
            // included.
            const QString absolute = QDir::cleanPath(base.absoluteFilePath(path));
            words << (absolute.contains(QLatin1Char(' ')) ? QLatin1Char('"') + absolute + QLatin1Char('"') : absolute);
            changed = true;
        } else {
            words << QStringView(raw.data(), qsizetype(raw.size())).toString();
        }
    }
    // Joining puts a single space between words, so a line with nothing converted is returned
    // exactly as it came.
    return changed ? words.join(QLatin1Char(' ')) : commandLine;
}
