// "Open from the Web..." on the real main form: the dialog, then the fetch of
// what it describes against a server on 127.0.0.1, with the form as the
// owner of the progress window.
#include "core/updatecheck.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/topenfromwebform.h"
#include "documents/web/tupdatecheckform.h"
#include "documents/web/webport.h"
#include "http_test_server.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tpyxqeform.h"
#include "formfixture.h"
#include "modal_answer.h"
#include "recording_responder.h"
#include "tools/tjyxlisteditorform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTabBar>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

namespace {

class OpenFromWebCommandTest : public qxtest::FormTest {};

TEST_F(OpenFromWebCommandTest, DialogThenFetchOwnedByTheForm)
{
    ASSERT_TRUE(buildForm());
    QAction *command = form->commands().action(cmd::FileOpenFromTheWeb);
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled());
    EXPECT_EQ(webPort().mainForm(), form.get());

    qxtest::HttpTestServer server([](const qxtest::HttpRequest &, qxtest::HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html"}}, "<p>from the web</p>");
    });
    const QString url = QString::fromStdString(server.url("/page.html"));
    bool answered = false;
    QTimer poll;
    // The trigger below stays in the dialog's modal loop until the dialog closes, so it can only
    // be answered from a timer that runs inside that loop. answered keeps later ticks from filling
    // in the dialog a second time.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = dynamic_cast<TOpenFromWebForm *>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        answered = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open From the Web"));
        EXPECT_EQ(dialog->parentWidget(), form.get());
        dialog->URLCombo->setEditText(url);
        dialog->OKBtn->click();
    });
    poll.start(20);
    command->trigger();
    poll.stop();
    ASSERT_TRUE(answered);

    QElapsedTimer t;
    t.start();
    // The fetch goes on after the dialog has closed, so events are processed until the server has
    // seen the request. This wait and the next share one limit of 30 seconds, because the timer is
    // not restarted.
    while (server.requests().empty() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(server.requests().size(), 1u);
    // Every progress window under the form has to be done. Without any such window the answer is
    // true as well, so the wait also ends if the window has already gone.
    const auto allDone = [&] {
        for (TUpdateCheckForm *window : form->findChildren<TUpdateCheckForm *>())
            if (!window->isDone())
                return false;
        return true;
    };
    while (!allDone() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(allDone()) << "the request ends";
    EXPECT_EQ(server.requests()[0].target, "/page.html");
    EXPECT_EQ(prg->ifc->openFromWebAddresses.item(0)->toQString(), url) << "remembered";
    const QList<TUpdateCheckForm *> windows = form->findChildren<TUpdateCheckForm *>();
    for (TUpdateCheckForm *window : windows)
        EXPECT_TRUE(window->labelText().startsWith(QStringLiteral("Opening \"") + url));
}

TEST_F(OpenFromWebCommandTest, PostDataButtonEditsThePairsThatTheRequestSends)
{
    ASSERT_TRUE(buildForm());
    // Takes over the request that fillRequest() returns, so it can be examined after the dialog
    // has closed.
    std::unique_ptr<fileinfoextraclass> request;
    QString shown;
    // Both answers are set up before the command runs, because the dialogs are nested: the click
    // on the edit button returns only when the list editor has been closed with OK.
    qxtest::ModalAnswer<TJyxListEditorForm> editor([&](TJyxListEditorForm *e) {
        shown = e->Memo->toPlainText();
        e->Memo->setPlainText(u"q=café au lait\nname=a&b"_qs);
        e->OKBtn->click();
    });
    qxtest::ModalAnswer<TOpenFromWebForm> web([&](TOpenFromWebForm *dialog) {
        EXPECT_TRUE(dialog->PostDataEditButton->isEnabled());
        dialog->PostDataEditButton->click(); // the list editor runs its own loop here
        // Filled after the editor has returned, so the request holds the new pairs, and before
        // Cancel. As the dialog is cancelled, the test needs no server.
        request.reset(dialog->fillRequest());
        dialog->CancelBtn->click();
    });
    form->commands().action(cmd::FileOpenFromTheWeb)->trigger();
    ASSERT_TRUE(web.answered());
    ASSERT_TRUE(editor.answered());
    EXPECT_TRUE(shown.isEmpty()) << "(none) opens an empty list";
    ASSERT_TRUE(request && request->isPost());
    // Each line becomes one pair and the pairs are joined with "&". Inside them the text is
    // encoded as UTF-8: é becomes %C3%A9, a space %20, and the "&" within a value %26, so it
    // cannot be taken for the start of another pair. The "=" between name and value stays.
    EXPECT_EQ(request->postData->toQString(), u"q=caf%C3%A9%20au%20lait&name=a%26b"_qs);
}

// A request that fails on the road, as a user meets it: one box, over the
// main window (or over the progress window once that is on the screen),
// saying why in words, and no "Document is empty." after it; the progress
// window then shows the failure, in front.
TEST_F(OpenFromWebCommandTest, AFailedRequestGivesOneBoxAndItsProgressWindowShowsWhy)
{
    ASSERT_TRUE(buildForm());
    form->show();
    // The main window must really be on the screen, because the rows below check which window is
    // visible and which one is active.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    qxtest::HttpTestServer server([](const qxtest::HttpRequest &req, qxtest::HttpConnection &c) {
        if (req.target == "/gone")
            c.respond(404, "Not Found", {{"Content-Length", "0"}});
        // Also reached after the 404, which is a complete answer by then. For any other path the
        // connection ends without a byte sent.
        c.close(); // "/closed": no reply at all
    });
    // The port is only known once the server runs, so the expected text is put together here.
    const QString at = u"127.0.0.1 on port "_qs + QString::number(server.port());
    const auto url = [&](const char *path) { return QString::fromStdString(server.url(path)); };
    struct Row {
        const char *name;
        QString url;
        QString instruction;
    };
    const Row rows[] = {
        {"refused", u"http://127.0.0.1:1/"_qs, u"Can't connect to 127.0.0.1 on port 1: the connection was refused."_qs},
        {"an empty reply", url("/closed"),
         u"No answer from "_qs + at + u": the server closed the connection without a reply."_qs},
        {"an error status without a body", url("/gone"), u"Failed: 404 Not Found"_qs},
    };
    form->idlePass(); // its blank document
    // Counted after the idle pass has made the blank document, so the comparison in each row sees
    // only tabs that the failed request would have added.
    const int tabs = form->LMDTabControl1->count();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        qxtest::ModalAnswer<TOpenFromWebForm> web([&](TOpenFromWebForm *dialog) {
            dialog->URLCombo->setEditText(row.url);
            dialog->OKBtn->click();
        });
        form->commands().action(cmd::FileOpenFromTheWeb)->trigger();
        ASSERT_TRUE(web.answered());
        // A QPointer turns null when its window is destroyed, so the assertion further down
        // catches a progress window that has gone while events were processed.
        QPointer<TUpdateCheckForm> window;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (TUpdateCheckForm *w : form->findChildren<TUpdateCheckForm *>())
                    if (w->isDone())
                        window = w;
                return window != nullptr;
            },
            30000));
        // One more round of events, so that a second box that was still pending is shown and
        // counted.
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.count(), 1) << "no \"Document is empty.\" after the failure";
        const BoxDescription box = boxes.last();
        EXPECT_EQ(box.title, u"PYX Quillox: Open From The Web Failed"_qs);
        EXPECT_EQ(box.instruction, row.instruction);
        // Either owner is accepted, since it depends on whether the progress window was already on
        // the screen when the request failed.
        EXPECT_TRUE(box.owner == form.get() || box.owner == window.data()) << "never over a hidden window";
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->labelText(), row.instruction);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 20000)) << "in front";
        EXPECT_EQ(form->LMDTabControl1->count(), tabs) << "nothing was opened";
        window->close();
        // Deletes the closed window now and does not leave it to a later event loop. The next row
        // takes a finished progress window from the form's children, and a leftover from this row
        // would end its wait too early.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A page opened from the web while the current document is changed: the
// page's tab, the caption and the status bar all show it unchanged.
TEST_F(OpenFromWebCommandTest, APageOpenedBesideAChangedDocumentIsUnchangedEverywhere)
{
    ASSERT_TRUE(buildForm());
    qxtest::HttpTestServer server([](const qxtest::HttpRequest &, qxtest::HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html"}}, "<p>from the web</p>");
    });
    fileinfoclass *local = openText(u"local.html"_qs, "<p>local</p>\n");
    ASSERT_TRUE(local);
    local->setSaved(false); // as a tool's output or an undone one is
    // The label is brought up to date by hand and then checked, so the test starts from a status
    // bar that really says CHANGED; otherwise UNCHANGED at the end would prove nothing.
    form->updateStatusPanels(0x40, false, false);
    ASSERT_EQ(form->DocModifiedStatusBarLabel->text(), u"CHANGED"_qs);
    qxtest::ModalAnswer<TOpenFromWebForm> web([&](TOpenFromWebForm *dialog) {
        dialog->URLCombo->setEditText(QString::fromStdString(server.url("/classes.html")));
        dialog->OKBtn->click();
    });
    form->commands().action(cmd::FileOpenFromTheWeb)->trigger();
    ASSERT_TRUE(web.answered());
    ASSERT_TRUE(QTest::qWaitFor(
        [this, local] {
            // The trigger returns before the page has arrived. The wait ends when the current
            // document is another one than the local file, comes from a web request and has its
            // text; the null check has to come first.
            fileinfoclass *doc = form->getCurrentFileInfo();
            return doc && doc != local && doc->webRequest && !doc->document->text().isEmpty();
        },
        30000));
    // Lets updates that are still queued reach the tab, the caption and the status bar before they
    // are read.
    QCoreApplication::processEvents();
    QTabBar *bar = form->LMDTabControl1;
    EXPECT_FALSE(form->getCurrentFileInfo()->isModified());
    EXPECT_EQ(bar->tabText(bar->currentIndex()), u"classes.html"_qs);
    // The caption marks a changed document with "**". The local document is still changed in the
    // background, and its mark must not show here.
    EXPECT_FALSE(form->windowTitle().contains(u"**"_qs));
    EXPECT_EQ(form->DocModifiedStatusBarLabel->text(), u"UNCHANGED"_qs);
}

} // namespace

