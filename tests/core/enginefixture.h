// Shared set-up of the engine binding tests: a program object with a
// recording main-window port and engine host, and the scriptable test engine
// (tests/helpers/test_engine.cpp) placed under the engine's file names.
#pragma once

#include "core/engine/enginehost.h"
#include "core/mainwindowport.h"
#include "core/prgclass.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QStringList>
#include <QThread>
#include <memory>
#include <thread>

namespace qxtest {

class SilentPort : public MainWindowPort {
public:
    void setStatusText(const QString &, const QColor &) override {}
    void showErrorBox(const QString &, const QString &, const QString &) override {}
};

class RecordingHost : public EngineHost {
public:
    intptr_t windowHandle(int selector) const override
    {
        if (throwOnWindow)
            throw std::runtime_error("window gone");
        return windows[selector];
    }
    void adjustOpenEngineDialogs(int delta) override { dialogChanges.append(delta); }
    bool mainFormActive() const override { return mainActive; }
    void showMainFormError(const QString &title, const QString &text) override
    {
        mainFormErrors.append({title, text});
        errorThreads.append(QThread::currentThread());
    }

    intptr_t windows[3] = {0, 0, 0};
    bool mainActive = false;
    bool throwOnWindow = false;
    QList<int> dialogChanges;
    QList<QStringList> mainFormErrors;
    QList<QThread *> errorThreads;
};

// The controls of a loaded test engine library.
struct TestEngine {
    void (*reset)() = nullptr;
    void (*setAnswer)(const char *entryPoint, int64_t value) = nullptr;
    void (*setText)(const char *entryPoint, int32_t id, const char16_t *text) = nullptr;
    const char *(*log)() = nullptr;

    // Recorded calls, one per entry.
    QStringList calls() const;
};

class EngineBindingTest : public QxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    volatileclass &vol() { return *m_program->vol; }
    // Places library files under the engine's names (null: leave that name
    // missing) in a private folder and points the run-time state there.
    void placeEngine(const char *primary, const char *fallback);
    // Opens a test engine library's controls and resets its script.
    TestEngine testEngine(const char *path);
    // Places the full test engine and loads it; the script is reset after.
    TestEngine loadTestEngine();
    // Boxes shown so far, as "title|instruction|content".
    QStringList boxTexts() const;

    SilentPort m_port;
    RecordingResponder m_boxes;
    RecordingHost m_host;
    std::unique_ptr<prgclass> m_program;
    QString m_libraryFolder;
};

} // namespace qxtest
