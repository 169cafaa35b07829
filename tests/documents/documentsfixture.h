// Shared set-up of the documents suite: a program object, a recording
// main-window port, the scheme list, and the engine (the real library or
// the scriptable test engine) loaded on request.
#pragma once

#include "core/prgclass.h"
#include "documents/documentsport.h"
#include "documents/fileinfoclass.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QStringList>
#include <memory>

class QsciScintilla;

namespace qxtest {

class RecordingDocumentsPort : public DocumentsPort {
public:
    int setStatusBarText(const QString &text, uint32_t flags) override
    {
        statusTexts.append(text);
        statusFlags.append(flags);
        return 0;
    }
    fileinfoclass *currentFileInfo() override { return current; }
    QsciScintilla *currentEditView() override { return view; }
    QsciScintilla *editView(int n) override { return n == 1 ? view : nullptr; }
    QsciScintilla *messageView() override { return messages; }
    int selectTab(QTabBar *, fileinfoclass *doc, uint32_t) override
    {
        selected.append(doc);
        return 0;
    }
    void selectTabWithIndex(QTabBar *, int index, fileinfoclass *, uint32_t) override { selectedIndexes.append(index); }

    QStringList statusTexts;
    QList<uint32_t> statusFlags;
    QList<fileinfoclass *> selected;
    QList<int> selectedIndexes;
    fileinfoclass *current = nullptr;
    QsciScintilla *view = nullptr;
    QsciScintilla *messages = nullptr;
};

// The controls of the scriptable test engine.
struct ScriptedEngine {
    void (*reset)() = nullptr;
    void (*setAnswer)(const char *entryPoint, int64_t value) = nullptr;
    void (*setText)(const char *entryPoint, int32_t id, const char16_t *text) = nullptr;
    const char *(*log)() = nullptr;
    QStringList calls() const { return QString::fromUtf8(log()).split(u'\n', Qt::SkipEmptyParts); }
};

class DocumentsTest : public QxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new document in the open-documents list.
    fileinfoclass *newDocument();
    // A document loaded from a file written with the bytes.
    fileinfoclass *loadedDocument(const QString &name, const QByteArray &bytes);
    // Loads the real engine; false when it cannot be loaded.
    bool loadRealEngine();
    // Loads the scriptable test engine; its controls, reset.
    ScriptedEngine loadScriptedEngine();

    volatileclass &vol() { return *m_program->vol; }

    RecordingResponder m_boxes;
    RecordingDocumentsPort m_port;
    std::unique_ptr<prgclass> m_program;
};

} // namespace qxtest
