// A built main form over the real engine, made ready by its first idle pass,
// with message boxes answered by a responder and the file dialogs replaced by
// choosers that answer from a script.
#pragma once

#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/filechoosers.h"
#include "mainwindow/tpyxqeform.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QStringList>
#include <QTabBar>

#include <memory>

namespace qxtest {

// The main form with the web fetch of a reload answered by the test.
class FetchingForm : public TPYXQEForm {
public:
    // Writes the body to the output file; negative: the fetch failed. Unset:
    // the real fetch.
    std::function<int(const QString &url, QByteArray &body)> fetch;
    int fetchFromWeb(fileinfoclass *doc, const QString &outputPath) override;
};

class DocumentsTest : public QxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the form and runs its first idle pass (false: the engine did
    // not load).
    bool build();
    // Ends this form and program and starts a new one in the same folders.
    bool restart();

    // Opens a name through the opening operation with extra flags.
    int open(const QString &path, uint32_t flags = 0);
    // The documents of the main tab control in tab order.
    QList<fileinfoclass *> tabs() const;
    fileinfoclass *current() const { return form->getCurrentFileInfo(); }
    QString status() const;
    // Box titles seen so far.
    QStringList titles() const;
    // The buttons' captions of a box.
    static QStringList captions(const BoxDescription &box);

    // The next save dialogs answer with these names ("" cancels).
    QStringList saveAnswers;
    // The next open dialogs answer with these lists (empty list cancels).
    QList<QStringList> openAnswers;
    int saveDialogs = 0;
    // What the last save dialog was asked.
    FileChooserRequest lastSaveRequest;
    int openDialogs = 0;
    // What the last open dialog was asked.
    FileChooserRequest lastOpenRequest;

    RecordingResponder boxes;
    std::unique_ptr<prgclass> program;
    std::unique_ptr<FetchingForm> form;
};

} // namespace qxtest
