// A program and its main form over the real engine built beside the tests,
// with message boxes answered by a responder: the suites of the main window
// build on it.
#pragma once

#include "core/prgclass.h"
#include "mainwindow/tpyxqeform.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QByteArray>
#include <QString>

#include <memory>

class fileinfoclass;

namespace qxtest {

class FormTest : public QxTest {
protected:
    // A new program pointed at the engine.
    void SetUp() override;
    // The form and what it left for deferred deletion go first, then the
    // program.
    void TearDown() override;

    // Ends the form and program and makes a new program.
    void newProgram();
    void useEngine(const QString &library);
    // The parser schemes the program starts with; cleared at tear-down.
    void useDefaultSchemes();
    // Builds the form; its tenth idle pass asks no update question.
    bool buildForm();

    // Writes the file, opens it without validation as the program does and
    // lets an idle pass follow; returns the current document.
    fileinfoclass *openText(const QString &name, const QByteArray &text);
    void trigger(const char *command);
    QString status() const;

    RecordingResponder boxes;
    std::unique_ptr<prgclass> m_program;
    std::unique_ptr<TPYXQEForm> form;

private:
    void endProgram();
    bool m_schemes = false;
};

} // namespace qxtest
