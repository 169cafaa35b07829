/*
 * One drop on the drop window, processed file by file: the default tool
 * and/or the validator on each file by its path, a question when a file
 * fails and more follow, and a pause between files while the validator runs
 * (unless the engine's configuration turns it off). The pause is a timer,
 * so the window stays responsive, and the run can be cancelled between
 * steps. The engine calls and the pause switch can be replaced in tests.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>

class DroppedFilesRun : public QObject {
    Q_OBJECT
public:
    // What the run does with each file (options Flags40 bits).
    static constexpr uint32_t kValidate = 0x1;
    static constexpr uint32_t kTool = 0x2;
    static constexpr int kPauseMs = 1500;

    // A step on one path: the engine's result (negative: failed).
    using Step = std::function<int(const QString &path)>;

    // owner: the window the boxes and tool dialogs belong to.
    DroppedFilesRun(QWidget *owner, const QStringList &paths, uint32_t actions, int32_t toolType);

    // Replaces the engine calls and the pause test (tests).
    void setSteps(Step tool, Step validate) { m_tool = std::move(tool); m_validate = std::move(validate); }
    void setPauseWanted(std::function<bool()> wanted) { m_pauseWanted = std::move(wanted); }
    void setPauseMs(int ms) { m_pauseMs = ms; }

    // Processes the first file; the rest follow from the event loop.
    void start();
    // Stops before the next step; finished() follows.
    void cancel();
    bool isRunning() const { return m_running; }
    bool isPausing() const { return m_pause.isActive(); }
    const QTimer &pauseTimer() const { return m_pause; }
    int pausesTaken() const { return m_pausesTaken; }

    // "[" index "<>" count "] " + the file name of the path.
    static QString statusText(int index, int count, const QString &path);

signals:
    // The status text of the file being processed.
    void status(const QString &text);
    void finished();

private:
    void processNext();
    // False when the run is to stop after a failure of this file.
    bool report(int result, bool tool, const QString &path);
    void finish();

    QWidget *m_owner;
    QStringList m_paths;
    uint32_t m_actions;
    int32_t m_toolType;
    int m_next = 0;
    bool m_running = false;
    bool m_cancelled = false;
    int m_pauseMs = kPauseMs;
    int m_pausesTaken = 0;
    QTimer m_pause;
    Step m_tool;
    Step m_validate;
    std::function<bool()> m_pauseWanted;
};
