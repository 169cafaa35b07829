// Options > Logging on real widgets with the real engine: the engine's
// logging flag, its log opened in a tab after a logged validation, and the
// log deleted only after the questions, never through a link to elsewhere.
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/options/loggingcommands.h"
#include "mainwindow/tpyxqeform.h"
#include "formfixture.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>

#include <Qsci/qsciscintilla.h>

namespace id = qx::engine::id;

namespace {

constexpr const char16_t *kNoLog = u"There is currently no log file on disk.";

// Gives every test a form and a log path in its temporary folder, so no log outside it is opened
// or deleted. The log path is kept twice, in the engine's configuration and in the log member, and
// useLog keeps the two equal.
class LoggingTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        useDefaultSchemes();
        ASSERT_TRUE(buildForm());
        form->idlePass();
        // Found by object name, so the cast rests on that name. A missing object stays null
        // through static_cast and is caught by the ASSERT.
        logging = static_cast<LoggingCommands *>(form->findChild<QObject *>(u"LoggingCommands"_qs));
        ASSERT_TRUE(logging);
        useLog(tempPath(u"logs/validation.log"_qs));
    }
    int32_t cfg() const { return currentEngineConfiguration(); }
    // Only sets the path; no file is created, and several tests start from there being none.
    void useLog(const QString &path)
    {
        log = path;
        pyx.PYXSetStringW(cfg(), id::kCfgLogPath, reinterpret_cast<const char16_t *>(path.utf16()));
    }
    // Only a positive answer counts as on; zero and negative results both read as off.
    bool loggingOn() const { return pyx.PYXGetFlag(cfg(), id::kFlagsLogging, id::kLoggingOn) > 0; }
    // Writes a log and opens it in a tab.
    fileinfoclass *openLog()
    {
        // The log lies in a "logs" subfolder, and opening a file for writing does not create
        // folders.
        QDir().mkpath(QFileInfo(log).absolutePath());
        QFile file(log);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a line\n");
        // Closing writes out the buffered text before the command reads the file.
        file.close();
        trigger(cmd::OptionsLoggingView);
        fileinfoclass *doc = form->getCurrentFileInfo();
        EXPECT_TRUE(doc && doc->path.toQString() == log);
        return doc;
    }
    // Titles of the boxes since the last clear, in the order they appeared.
    QStringList titles() const
    {
        QStringList list;
        for (const BoxDescription &b : boxes.boxes())
            list << b.title;
        return list;
    }

    LoggingCommands *logging = nullptr;
    QString log;
};

TEST_F(LoggingTest, EnableTwiceReturnsTheFlagAndThePopupShowsTheEngine)
{
    QMenu *menu = form->commands().menu(cmd::OptionsLogging);
    QAction *enable = form->commands().action(cmd::OptionsLoggingEnable);
    // The starting state is read, not assumed. Enable flips the flag, so two triggers leave the
    // engine as it was found, and the check mark is compared only after the menu's signal has
    // updated it.
    const bool was = loggingOn();
    emit menu->aboutToShow();
    EXPECT_EQ(enable->isChecked(), was);
    enable->trigger();
    EXPECT_EQ(loggingOn(), !was);
    emit menu->aboutToShow();
    EXPECT_EQ(enable->isChecked(), !was);
    enable->trigger();
    EXPECT_EQ(loggingOn(), was);
    emit menu->aboutToShow();
    EXPECT_EQ(enable->isChecked(), was);
}

TEST_F(LoggingTest, ViewShowsTheLogOfALoggedValidation)
{
    // Allows the logging tip to appear. It is a window of its own and does not count among the
    // boxes, so one box is still expected below.
    prg->ifc->tipFlags |= LoggingCommands::kLoggingTipBit;
    const int tabs = form->LMDTabControl1->count();
    trigger(cmd::ViewLog);
    ASSERT_EQ(boxes.count(), 1) << "never enabled, no file: only that";
    EXPECT_EQ(boxes.last().content, QString::fromUtf16(kNoLog));
    EXPECT_EQ(form->LMDTabControl1->count(), tabs);
    ASSERT_TRUE(JyxTipForm) << "the logging tip comes first";
    EXPECT_TRUE(JyxTipForm->text.startsWith(u"To enable or disable logging"_qs));

    // The command is a toggle, so it is triggered only when logging is off.
    if (!loggingOn())
        trigger(cmd::OptionsLoggingEnable);
    openText(u"page.html"_qs, "<!DOCTYPE html>\n<title>t</title>\n<p>x\n");
    trigger(cmd::ToolsValidate);
    ASSERT_TRUE(QFileInfo::exists(log)) << "the engine logged the run";
    boxes.clear();
    trigger(cmd::OptionsLoggingView);
    fileinfoclass *doc = form->getCurrentFileInfo();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->path.toQString(), log);
    EXPECT_TRUE(form->LMDEdit1->text().contains(u"page.html"_qs)) << form->LMDEdit1->text().toStdString();
}

TEST_F(LoggingTest, DeleteAsksAndClosesTheOpenLogFirst)
{
    // No file: told, nothing asked.
    EXPECT_EQ(logging->OptionsLoggingDeleteClick(), LoggingCommands::kNotDeleted);
    EXPECT_EQ(titles(), QStringList{u"Quillox: No Log File On Disk"_qs});

    fileinfoclass *doc = openLog();
    ASSERT_TRUE(doc);
    // The unsaved change is what brings up the third question, about saving.
    doc->document->setText(u"changed\n"_qs);
    ASSERT_TRUE(doc->isModified());
    // The rows share one open log and depend on their order: the first three each back out one
    // question later and leave both file and tab in place, and only the last removes them.
    const struct {
        const char *name;
        std::vector<int32_t> answers; // delete?, will close, save changes?
        LoggingCommands::DeleteResult result;
        bool open;
    } rows[] = {
        {"not deleting", {JyxID::kNo}, LoggingCommands::kNotDeleted, true},
        {"keeping it open", {JyxID::kYes, JyxID::kCancel}, LoggingCommands::kNotDeleted, true},
        {"cancelling its save question", {JyxID::kYes, JyxID::kOk, JyxID::kCancel}, LoggingCommands::kNotDeleted, true},
        {"closing without saving", {JyxID::kYes, JyxID::kOk, JyxID::kFirstCustom + 1}, LoggingCommands::kDeleted, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        for (int32_t answer : row.answers)
            boxes.script(answer);
        EXPECT_EQ(logging->OptionsLoggingDeleteClick(), row.result);
        // As many boxes as scripted answers: backing out ends the questions at once, and nothing
        // further is asked.
        EXPECT_EQ(boxes.count(), qsizetype(row.answers.size()));
        EXPECT_EQ(QFileInfo::exists(log), row.open);
        EXPECT_EQ(form->findOpenDocumentByPath(StrStoreW(log), nullptr) != nullptr, row.open);
    }
    // The boxes are cleared for every row, so these are the last row's three questions in order.
    EXPECT_EQ(titles(), (QStringList{u"Quillox: Delete Log File?"_qs, u"Quillox: Log File Will Close"_qs,
                                     u"PYX Quillox: Save Changes?"_qs}));
}

TEST_F(LoggingTest, DeletingALinkedLogLeavesItsTargetAndAFailureIsTold)
{
    const QString target = writeFile(u"elsewhere/keep.txt"_qs, "not the log");
    QDir().mkpath(tempPath(u"logs"_qs));
    // Puts a symbolic link where the engine expects its log. Since it is not open in a tab, a
    // single Yes is enough.
    ASSERT_TRUE(QFile::link(target, log));
    boxes.script(JyxID::kYes);
    EXPECT_EQ(logging->OptionsLoggingDeleteClick(), LoggingCommands::kDeleted);
    // isSymLink looks at the link itself, whereas exists would follow it to the target.
    EXPECT_FALSE(QFileInfo(log).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("not the log"));

    // A folder under the log's name cannot be deleted as a file.
    ASSERT_TRUE(QDir().mkpath(log));
    boxes.clear();
    boxes.script(JyxID::kYes);
    // A failure has a result of its own, distinct from kNotDeleted, which covers a missing file
    // and a refused question.
    EXPECT_EQ(logging->OptionsLoggingDeleteClick(), LoggingCommands::kDeleteFailed);
    EXPECT_EQ(boxes.last().title, u"Quillox: Error Deleting Log File"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Can't delete log file."_qs);
    EXPECT_TRUE(QFileInfo(log).isDir());
}

} // namespace
