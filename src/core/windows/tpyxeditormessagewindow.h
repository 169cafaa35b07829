/*
 * The single-instance command window: a hidden form that owns the channel
 * through which later instances, and the engine's background link checker,
 * hand command lines to the running editor; and the sender's side that the
 * start-up uses to find a running editor and hand its command line over.
 */
#pragma once

#include "platform/instancechannel.h"

#include <QString>
#include <QWidget>

class TPYXEditorMessageWindow : public QWidget {
public:
    static constexpr const char16_t *kDefaultCaption = u"PYX Editor Message Window";
    static constexpr const char16_t *kObjectName = u"PYXEditorMessageWindow";
    static constexpr int kClientWidth = 332;
    static constexpr int kClientHeight = 22;

    // Creates the (never shown) form owned by owner, captioned by
    // commandWindowCaption(), publishes it in PYXEditorMessageWindow and opens
    // its channel.
    explicit TPYXEditorMessageWindow(QWidget *owner);
    ~TPYXEditorMessageWindow() override;
    TPYXEditorMessageWindow(const TPYXEditorMessageWindow &) = delete;
    TPYXEditorMessageWindow &operator=(const TPYXEditorMessageWindow &) = delete;

    // A command line that arrived: logged in the debug log and queued at the
    // end of the command queue. Dropped (false) when there is no program
    // object or it is shutting down.
    bool receiveCommandLine(const QString &commandLine);

    // The channel other processes connect to (the engine's link-check job
    // is told this name); empty when the channel could not be opened.
    QString channelName() const;

private:
    qx::platform::InstanceServer m_server;
};

// The command window of this process; null before start-up made it and after
// it is gone.
extern TPYXEditorMessageWindow *PYXEditorMessageWindow;

// The caption in effect: the "msgwindow" override of the run-time state, or
// the default caption.
QString commandWindowCaption();

// The channel of a running editor: with a caption override only the one of
// that caption, otherwise any (the default caption's first). Empty when no
// editor runs.
QString findFirstInstance();

// Results of handToFirstInstance.
inline constexpr int kHandOverDone = 1;
inline constexpr int kHandOverNoWindow = 0;
inline constexpr int kHandOverNotAcknowledged = -1;

// Hands a command line to the running editor at channel; an empty one
// becomes "-BringToFront". Names of existing files given relative to the
// current folder are made absolute first, since the running editor resolves
// names in its own folder. kHandOverNoWindow for an empty channel;
// kHandOverNotAcknowledged, with a message on stderr, when the editor did not
// acknowledge the text in time.
int handToFirstInstance(const QString &channel, const QString &commandLine,
                        int timeoutMs = qx::platform::kDefaultHandOverTimeoutMs);

// The command line with its relative names made absolute against `folder`
// (quoted when they hold a blank), since the running editor resolves them
// against its own folder. A list of documents (a first word not beginning
// with '-') has every relative word made absolute, whether the file exists
// yet or not; a command's arguments only when they name an existing file or
// folder and do not begin with '-'. URLs and absolute paths stay as they are.
QString absoluteFileWords(const QString &commandLine, const QString &folder);
