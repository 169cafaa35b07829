// Document tabs, opening documents (every refusal and question), dropped
// files, documents from the command queue, and new documents from templates.
#include "core/commandqueue.h"
#include "documents/editor/editdocument.h"
#include "documentsfixture.h"
#include "http_test_server.h"
#include "mainwindow/commands/commandids.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webfetch.h"
#include "modal_answer.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <atomic>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QUrl>
#include <Qsci/qsciscintilla.h>

namespace {

using qxtest::DocumentsTest;
using namespace openflags;

// A small complete page, so its content gives the opening no reason to doubt that a file holding
// it is HTML. Tests that expect a question or a refusal change the name or the content instead.
const QByteArray kPage = "<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>x</p></body></html>\n";

// Runs one blank document through its life: made at the start, replaced by an opened file, made
// again when the last tab closes, then kept because it holds text.
TEST_F(DocumentsTest, FirstPassGivesEachTabControlABlankDocumentThatAnOpeningReplaces)
{
    ASSERT_TRUE(build());
    ASSERT_EQ(form->LMDTabControl1->count(), 1);
    EXPECT_EQ(form->LMDTabControl2->count(), 1);
    fileinfoclass *blank = current();
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->flags & fileinfoclass::kPlaceholder);

    const QString a = writeFile(u"a.html"_qs, kPage);
    EXPECT_EQ(open(a), openresult::kOpened);
    // Still one tab: the opened file took the blank document's place instead of being added beside
    // it.
    ASSERT_EQ(tabs().size(), 1);
    EXPECT_EQ(current()->path.toQString(), a);
    EXPECT_FALSE(current()->isModified());
    // Both tab controls list the same documents, so the second one must have followed the
    // replacement too.
    EXPECT_EQ(tabDocument(form->LMDTabControl2, 0), current());
    EXPECT_TRUE(status().startsWith(u"Opened \"a.html\""_qs)) << status().toStdString() ;
    EXPECT_EQ(EditDocument::ofView(form->LMDEdit1), current()->document);
    EXPECT_EQ(prg->ifc->recentFiles.item(0)->toQString(), a);

    // A blank document that was typed in stays and is no longer blank.
    form->closeTabAtIndex(nullptr, 0, closeflags::kDiscard);
    ASSERT_EQ(tabs().size(), 1);
    // Closing the last tab left one blank document. Text in it makes it worth keeping, so the next
    // opening has to add a second tab.
    tabs()[0]->document->setText(u"typed"_qs);
    EXPECT_EQ(open(a), openresult::kOpened);
    EXPECT_EQ(tabs().size(), 2);
    EXPECT_FALSE(tabs()[0]->flags & fileinfoclass::kPlaceholder);
}

// Needs a file system that tells a.html from A.HTML. Where case is ignored, the third file would
// overwrite the first and the count of three would not hold.
TEST_F(DocumentsTest, AnOpenPathIsSelectedAndAnotherCaseIsAnotherFile)
{
    ASSERT_TRUE(build());
    const QString a = writeFile(u"a.html"_qs, kPage);
    const QString b = writeFile(u"b.html"_qs, kPage);
    const QString upper = writeFile(u"A.HTML"_qs, kPage + "<!-- other -->\n");
    ASSERT_EQ(open(a), 0);
    ASSERT_EQ(open(b), 0);
    // AddNewFileTab is called directly because the test reads the parameter object afterwards. Its
    // document stays null when an open tab is merely selected, although the result is kOpened as
    // for a real opening.
    AddNewFileTabParmClass again;
    again.setName(a);
    EXPECT_EQ(form->AddNewFileTab(again), openresult::kOpened);
    EXPECT_EQ(again.document, nullptr);
    EXPECT_EQ(current()->path.toQString(), a);
    EXPECT_TRUE(status().startsWith(u"Already opened: \"a.html\""_qs)) << status().toStdString();
    ASSERT_EQ(open(upper), 0);
    // The tabs are a.html, b.html and A.HTML. The second request for a.html added none.
    EXPECT_EQ(tabs().size(), 3);
    EXPECT_EQ(current()->path.toQString(), upper);
}

// The files share extension and content, so a row's type can differ only through what it asks for:
// a flag, a stored document type, or nothing, which leaves the .txt extension to give plain text.
TEST_F(DocumentsTest, AFileOpenedAsATypeGetsThatTypeWhateverItsName)
{
    ASSERT_TRUE(build());
    const struct {
        const char *name;
        uint32_t flags;
        int32_t documentType;
        int32_t type;
    } rows[] = {
        {"as HTML", kHtml, 0, doctype::kHtml},
        {"as JavaScript", kJavaScript, 0, doctype::kJavaScript},
        {"a stored type", 0, doctype::kCss, doctype::kCss},
        {"nothing asked", 0, 0, doctype::kText},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        AddNewFileTabParmClass parm;
        parm.flags = row.flags;
        parm.documentType = row.documentType;
        // The counter gives each row a new file, notes1.txt to notes4.txt. With a path that is
        // already open the opening would only select its tab and leave parm.document null.
        parm.setName(writeFile(u"notes%1.txt"_qs.arg(++n), "p { }\n"));
        ASSERT_EQ(form->AddNewFileTab(parm), openresult::kOpened);
        ASSERT_TRUE(parm.document);
        // The type can be read through the method and from the field, and the two have to agree.
        EXPECT_EQ(parm.document->getType(), row.type);
        EXPECT_EQ(parm.document->type, row.type);
    }
}

// The rows run in order on one form and documents that open stay open, so a row is judged by what
// changed since its start and not by the total number of tabs.
TEST_F(DocumentsTest, RefusalsAndQuestionsOfTheOpening)
{
    ASSERT_TRUE(build());
    struct Row {
        const char *name;
        QString file;
        int32_t answer; // scripted button, 0 for none
        int expected;
        const char *title; // box expected, "" none
        bool opens;
    };
    // The length is given because the literal holds zero bytes: 6 for the tag, 3 zeros and 2 more
    // make 11. Without it the array would end at the first zero and hold only the tag.
    QByteArray binary("<html>\0\0\0\x01\x02", 11);
    // A folder with a document's extension, so the refusal cannot come from the name. It gives
    // result 1 without a box.
    const QString folder = tempPath(u"folder.html"_qs);
    QDir().mkpath(folder);
    QFile big(tempPath(u"big.html"_qs));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Only the size is set and no content is written, which makes a file of 629,145,600 bytes
    // quickly.
    ASSERT_TRUE(big.resize(qint64(600) * 1024 * 1024));
    big.close();
    const Row rows[] = {
        {"program temporary file, No", writeFile(u"~PYX_copy.html"_qs, kPage), JyxID::kNo, 4,
         "PYX Quillox: Open this Document?", false},
        {"program temporary file, Yes", writeFile(u"~pyx_other.html"_qs, kPage), JyxID::kYes, 0,
         "PYX Quillox: Open this Document?", true},
        {"refused extension", writeFile(u"photo.JPG"_qs, "xx"), 0, 1, "PYX Quillox: Cannot Open in Editor", false},
        {"binary content", writeFile(u"data.xyz"_qs, binary), 0, 1, "PYX Quillox: Cannot Open in Editor", false},
        {"unknown type with markup", writeFile(u"page.xyz"_qs, "x\n<HTML>\n"), 0, 0, "", true},
        {"unknown type, No", writeFile(u"notes.xyz"_qs, "plain\n"), JyxID::kNo, 1, "PYX Quillox: Open in Editor?",
         false},
        {"target list, Yes", writeFile(u"list.lst"_qs, "a\n"), JyxID::kYes, 3,
         "PYX Quillox: Open in Batch Wizard?", false},
        {"folder", folder, 0, 1, "", false},
        {"too large", big.fileName(), 0, 1, "PYX Quillox: Cannot Open in Editor", false},
        {"missing, Cancel", tempPath(u"gone.html"_qs), JyxID::kCancel, openresult::kLoadFailed,
         "PYX Quillox: Error Opening File", false},
    };
    for (const Row &row : rows) {
        // Boxes of an earlier row would otherwise be counted here, and last() could return one of
        // them.
        boxes.clear();
        if (row.answer)
            boxes.script(row.answer);
        const qsizetype before = tabs().size();
        const int result = open(row.file);
        EXPECT_EQ(result, row.expected) << row.name;
        // A row that expects no box has an empty title, which compares equal to the null string
        // used when none was shown.
        EXPECT_EQ(boxes.count() > 0 ? boxes.last().title : QString(), QString::fromUtf8(row.title)) << row.name;
        // The count alone is not enough: the first document to open may take the blank one's
        // place, so the count stays at 1. The path of the current document then shows that the
        // file was opened.
        EXPECT_EQ(tabs().size() > before || current()->path.toQString() == row.file, row.opens) << row.name;
    }
    QStringList queued;
    // Yes for the target list opens no tab but leaves a command in the queue. The command must
    // name the file in quotes after -b0x.
    prg->vol->commandQueue.copyToStringArray(queued);
    EXPECT_TRUE(queued.contains(u"-b0x \""_qs + tempPath(u"list.lst"_qs) + u'"')) << queued.join(u'|').toStdString();
}

// A recent file that has vanished is asked for twice: the retry must really try again, and the
// removal must reach both the stored list and the menu.
TEST_F(DocumentsTest, LoadErrorBoxOffersTryAgainAndRemoveFromTheRecentList)
{
    ASSERT_TRUE(build());
    const QString a = writeFile(u"a.html"_qs, kPage);
    ASSERT_EQ(open(a), 0);
    // The document is unmodified, so it closes without a save question. Its path stays in the
    // recent list, which the rest of the test relies on.
    form->closeTabAtIndex(nullptr, 0, 0);
    QFile::remove(a);
    // Try Again, then Remove from List.
    boxes.script(JyxID::kFirstCustom);
    // Custom buttons are numbered from kFirstCustom in their order. The first answer tries again
    // and fails because the file is still gone; the second answer then goes to the new box and
    // removes the entry.
    boxes.script(JyxID::kFirstCustom + 1);
    // The flag says where the path came from, and the instruction checked below speaks of the
    // recent list accordingly.
    EXPECT_EQ(open(a, kFromRecentList), openresult::kLoadFailed);
    // Two boxes prove that Try Again made a second attempt and did not just close the first box.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().instruction, u"Can't open document from the recent files list."_qs);
    EXPECT_TRUE(captions(boxes.last()).contains(u"&Try Again"_qs));
    EXPECT_TRUE(captions(boxes.last()).contains(u"&Remove from List"_qs));
    EXPECT_EQ(prg->ifc->recentFiles.count(), 0);
    EXPECT_TRUE(form->commands().menu(cmd::FileOpenRecentFile)->actions().isEmpty());
}

// Drops one folder and two files in a single call and checks order, completeness and the final
// selection.
TEST_F(DocumentsTest, DroppedFilesSkipFoldersAndKeepOddNamesWhole)
{
    ASSERT_TRUE(build());
    const QString folder = tempPath(u"sub"_qs);
    QDir().mkpath(folder);
    const QString one = writeFile(u"one.html"_qs, kPage);
    // Quotes are allowed in file names here. Code that passed the path inside quotes and split it
    // again could cut this name at the first inner quote.
    const QString odd = writeFile(u"we \"quoted\" name.html"_qs, kPage);
    form->openDroppedFiles({folder, one, odd});
    // Three paths were dropped: the folder gave no tab, and the first file took the place of the
    // blank document.
    ASSERT_EQ(tabs().size(), 2);
    EXPECT_EQ(tabs()[0]->path.toQString(), one);
    EXPECT_EQ(tabs()[1]->path.toQString(), odd);
    // Only the last one is selected.
    EXPECT_EQ(current()->path.toQString(), odd);
    // The caption is brought up to date first, since the title is read right after it.
    form->refreshCaption(0);
    EXPECT_TRUE(form->windowTitle().contains(odd));
}

// Queues two documents and then processes the queue. The tabs must come out whole and in the order
// in which they were queued.
TEST_F(DocumentsTest, CommandQueueHandsDocumentsToTheOpening)
{
    ASSERT_TRUE(build());
    // The file name begins with a dash, as the queue's own commands do, and still has to be taken
    // as a document.
    const QString one = writeFile(u"-dash.html"_qs, kPage);
    const QString two = writeFile(u"two.html"_qs, kPage);
    queueDocumentsToOpen({one, two});
    processCommandQueue();
    ASSERT_EQ(tabs().size(), 2);
    EXPECT_EQ(tabs()[0]->path.toQString(), one);
    EXPECT_EQ(tabs()[1]->path.toQString(), two);
}

// Follows a web page from the queued address through the fetch to an untitled document, and then
// through a reload.
TEST_F(DocumentsTest, AnAddressFromTheQueueIsFetchedAndOpenedUntitled)
{
    ASSERT_TRUE(build());
    // Counts the requests and is atomic because the server's handler may run on another thread
    // than the checks. The handler raises it first, so request 1 gets the first body and later
    // requests the second, and the text tells which fetch it came from.
    std::atomic<int> served{0};
    qxtest::HttpTestServer server([&served](const qxtest::HttpRequest &, qxtest::HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}},
                  ++served == 1 ? "<p>from the web</p>\n" : "<p>fetched again</p>\n");
    });
    ASSERT_TRUE(server.listening());
    const QString url = QString::fromStdString(server.url("/page.html"));
    // kOpened here means that the request was accepted. The tab does not have to exist yet, which
    // is why the test waits afterwards.
    EXPECT_EQ(open(url, CommandQueuePort::kOpenFromQueue), openresult::kOpened);
    // The document appears when the fetch ends.
    ASSERT_TRUE(QTest::qWaitFor([this] { return tabs().size() == 1 && tabs()[0]->webRequest; }, 30000));
    fileinfoclass *doc = tabs()[0];
    EXPECT_EQ(doc->document->text(), u"<p>from the web</p>\n"_qs);
    // The document has no file of its own: it counts as unmodified, yet has nothing on disk that a
    // save could go back to.
    EXPECT_FALSE(doc->hasDiskFile);
    EXPECT_FALSE(doc->isModified());
    EXPECT_TRUE(doc->isFromWeb());
    // No temporary file with the fetched text may be left behind once the document is open.
    EXPECT_FALSE(QFile::exists(prg->vol->tempFolder.toQString() + u"/PYXAddNewHTTP.txt"_qs));
    // A reload fetches it again.
    ASSERT_TRUE(doc->canReload());
    // Unlike the opening, the reload returns when the new text is in place, so the next line reads
    // it without waiting.
    EXPECT_EQ(form->reloadDocument(doc, 1), 0);
    EXPECT_EQ(doc->document->text(), u"<p>fetched again</p>\n"_qs);
    // Exactly one request for the opening and one for the reload; a hidden extra fetch would show
    // here.
    EXPECT_EQ(served, 2);
    EXPECT_TRUE(doc->isFromWeb());
}

// Tabs of documents with one name show where each one is: the folder's
// name of a file, the host of a page from the web, the whole folder where
// the names of the folders are alike too; alone again, a name is plain.
TEST_F(DocumentsTest, TabsOfDocumentsWithOneNameShowWhereEachIs)
{
    ASSERT_TRUE(build());
    qxtest::HttpTestServer server([](const qxtest::HttpRequest &, qxtest::HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "<p>from the web</p>\n");
    });
    ASSERT_TRUE(server.listening());
    // The folder is called site because its last part is what appears in the tab's brackets below.
    const QString local = writeFile(u"site/classes.html"_qs, kPage);
    ASSERT_EQ(open(local), openresult::kOpened);
    fileinfoclass *file = current();
    QTabBar *bar = form->LMDTabControl1;
    // Finds the tab through its document, so the checks do not depend on the position the tab has.
    auto textOf = [bar](fileinfoclass *doc) { return bar->tabText(getTabIndexOfFileInfo(bar, doc)); };
    EXPECT_EQ(textOf(file), u"classes.html"_qs);

    const QUrl url(QString::fromStdString(server.url("/classes.html")));
    ASSERT_EQ(open(url.toString(), CommandQueuePort::kOpenFromQueue), openresult::kOpened);
    // The page becomes current some time after the call. The null check comes before isFromWeb()
    // so the wait can pass through a moment without a current document.
    ASSERT_TRUE(QTest::qWaitFor([&] { return current() != file && current() && current()->isFromWeb(); }, 30000));
    fileinfoclass *page = current();
    // The test server listens on a port of its own, and the label is expected to show it after the
    // host.
    const QString host = url.host() + u':' + QString::number(url.port());
    // Opening the second document must also rename the tab of the first, which was plain until
    // now.
    EXPECT_EQ(textOf(file), u"classes.html [site]"_qs);
    EXPECT_EQ(textOf(page), u"classes.html ["_qs + host + u']');

    // The modified mark stays last; folders of one name show whole.
    file->document->setText(u"changed"_qs);
    // The text was changed in code, so the tab's name is refreshed by hand before it is read.
    form->UpdateTabName(nullptr, file);
    EXPECT_EQ(textOf(file), u"classes.html [site]**"_qs);
    // Its folder is called site as well, so [site] would no longer tell the two files apart and
    // both have to show their full folder.
    const QString other = writeFile(u"other/site/classes.html"_qs, kPage);
    ASSERT_EQ(open(other), openresult::kOpened);
    fileinfoclass *third = current();
    EXPECT_EQ(textOf(file), u"classes.html ["_qs + QFileInfo(local).absolutePath() + u"]**"_qs);
    EXPECT_EQ(textOf(third), u"classes.html ["_qs + QFileInfo(other).absolutePath() + u']');

    // Selected first, then closed at the current index, because closing goes by position. This
    // leaves the first file as the sole document with its name.
    for (fileinfoclass *doc : {third, page}) {
        form->selectTab(nullptr, doc, 0);
        form->closeTabAtIndex(nullptr, bar->currentIndex(), closeflags::kDiscard);
    }
    // The brackets go when the names no longer clash. The modified mark stays, since the text is
    // still unsaved.
    EXPECT_EQ(textOf(file), u"classes.html**"_qs);
}

// The text of a page from the web is read in the charset its response names,
// else in the one its markup declares, else as its bytes show.
TEST_F(DocumentsTest, APageFromTheWebIsReadInItsCharset)
{
    // Serves the same word in many encodings and checks that it is decoded alike, so the é is what
    // reveals a wrong charset.
    ASSERT_TRUE(build());
    struct Row {
        const char *name;
        std::string type;
        // A std::string keeps its length, which the UTF-16 bodies need because every second byte
        // of their text is zero.
        std::string body;
    };
    // The é is byte E9 in Latin-1 and windows-1252, C3 A9 in UTF-8 and E9 00 in little-endian
    // UTF-16. The UTF-16 bodies give their length: 2 bytes of mark and 12 characters of 2 bytes
    // make 26.
    const std::vector<Row> rows = {
        {"header latin-1", "text/html; charset=iso-8859-1", "<p>caf\xe9</p>\n"},
        {"header utf-8", "text/html; charset=utf-8", "<p>caf\xc3\xa9</p>\n"},
        {"header quoted, capitals", "text/html; charset=\"ISO-8859-1\"", "<p>caf\xe9</p>\n"},
        {"meta only", "text/html", "<meta charset=\"windows-1252\"><p>caf\xe9</p>\n"},
        {"header beats meta", "text/html; charset=utf-8", "<meta charset=\"iso-8859-1\"><p>caf\xc3\xa9</p>\n"},
        {"unknown header, meta", "text/html; charset=x-nonsense", "<meta charset=\"windows-1252\"><p>caf\xe9</p>\n"},
        {"bytes only, the default", "text/html", "<p>caf\xe9</p>\n"},
        {"utf-8 mark beats a latin-1 header", "text/html; charset=iso-8859-1", "\xef\xbb\xbf<p>caf\xc3\xa9</p>\n"},
        {"utf-16 mark beats a latin-1 header", "text/html; charset=iso-8859-1",
         std::string("\xff\xfe<\0p\0>\0c\0a\0f\0\xe9\0<\0/\0p\0>\0\n\0", 26)},
        {"utf-16 with its mark", "text/html; charset=utf-16",
         std::string("\xff\xfe<\0p\0>\0c\0a\0f\0\xe9\0<\0/\0p\0>\0\n\0", 26)},
    };
    // Tells the handler which row to send. The handler goes by this and not by the address, so it
    // must be set before a request is made.
    std::atomic<size_t> which{0};
    qxtest::HttpTestServer server([&](const qxtest::HttpRequest &, qxtest::HttpConnection &c) {
        const Row &row = rows[which];
        c.respond(200, "OK", {{"Content-Type", row.type}}, row.body);
    });
    ASSERT_TRUE(server.listening());
    for (size_t i = 0; i < rows.size(); ++i) {
        which = i;
        // A number in the address keeps the pages apart; a repeated address could be taken for a
        // document that is already open.
        const QString url = QString::fromStdString(server.url("/page" + std::to_string(i) + ".html"));
        // Pages of earlier rows stay open, so the wanted tab is found by the address of its
        // request. It gives null until the fetch has ended.
        const auto opened = [&]() -> fileinfoclass * {
            for (fileinfoclass *doc : tabs())
                if (doc->webRequest && doc->webRequest->url.toQString() == url)
                    return doc;
            return nullptr;
        };
        EXPECT_EQ(open(url, CommandQueuePort::kOpenFromQueue), openresult::kOpened) << rows[i].name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened() != nullptr; }, 30000)) << rows[i].name;
        EXPECT_TRUE(opened()->document->text().contains(u"<p>caf\u00e9</p>"_qs))
            << rows[i].name << ": " << opened()->document->text().toStdString();
        // The marks EF BB BF and FF FE both decode to U+FEFF. They serve to choose the charset and
        // must not end up as a character in the text.
        EXPECT_FALSE(opened()->document->text().contains(QChar(0xFEFF))) << rows[i].name << ": the mark is no text";
    }
    // A reload reads the response again, mark and all.
    which = 7;
    // Index 7, counted from zero, is the row with a UTF-8 mark under a Latin-1 header. The server
    // was set to that row above, so the reload gets the same bytes as the opening did.
    fileinfoclass *marked = nullptr;
    for (fileinfoclass *doc : tabs())
        if (doc->webRequest && doc->webRequest->url.toQString().endsWith(u"/page7.html"_qs))
            marked = doc;
    ASSERT_TRUE(marked);
    EXPECT_EQ(form->reloadDocument(marked, 1), 0);
    // The text has to begin with the tag itself. Read as Latin-1, the three bytes of the mark
    // would stand before it as characters.
    EXPECT_TRUE(marked->document->text().startsWith(u"<p>caf\u00e9</p>"_qs)) << marked->document->text().toStdString();
}

// A page whose bytes break the charset its server names cannot be opened
// safely: that is reported once, the request is freed once, and the editor
// goes on; both roads from the web (a name from the queue, the open-from-web
// command) end the same way.
TEST_F(DocumentsTest, AWebPageThatCannotBeReadIsReportedAndTheEditorGoesOn)
{
    ASSERT_TRUE(build());
    // The other body cannot be UTF-8 although its header says so: E9 needs continuation bytes but
    // a space follows, and FF and FE do not occur in UTF-8 at all.
    qxtest::HttpTestServer server([](const qxtest::HttpRequest &req, qxtest::HttpConnection &c) {
        if (req.target == "/good.html")
            c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "<p>good</p>\n");
        else
            c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "<p>caf\xe9 \xff\xfe</p>\n");
    });
    ASSERT_TRUE(server.listening());
    // Counts the error boxes shown so far. They are not cleared between the steps, so the expected
    // number grows from 1 to 2 and a double report would be noticed.
    const auto failures = [this] {
        int n = 0;
        for (const auto &box : boxes.boxes())
            n += box.title == u"PYX Quillox: Error Opening File"_qs;
        return n;
    };
    // Counts tabs that belong to a web request, which leaves out the blank document that may be
    // open meanwhile.
    const auto fromWeb = [this] {
        int n = 0;
        for (fileinfoclass *doc : tabs())
            n += doc->webRequest != nullptr;
        return n;
    };

    const QString queued = QString::fromStdString(server.url("/broken.html"));
    // The call succeeds because the fetch could be started. The unreadable content comes to light
    // later and is reported through the box awaited next.
    EXPECT_EQ(open(queued, CommandQueuePort::kOpenFromQueue), openresult::kOpened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures() == 1; }, 30000));

    // The record is handed to openFromWeb; the test neither uses nor deletes it after that call.
    auto *record = new fileinfoextraclass();
    record->url.setQString(QString::fromStdString(server.url("/broken-too.html")));
    ASSERT_EQ(openFromWeb(record, QString::fromUtf16(kOpenFromWebFileName), 0), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures() == 2; }, 30000));
    // Runs the deletions that were postponed with deleteLater() now, so a request freed twice
    // would fail at this point and not somewhere after the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fromWeb(), 0);

    // A readable page after two failures shows that they left nothing behind that blocks the next
    // fetch.
    EXPECT_EQ(open(QString::fromStdString(server.url("/good.html")), CommandQueuePort::kOpenFromQueue),
              openresult::kOpened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromWeb() == 1; }, 30000));
    EXPECT_EQ(failures(), 2);
}

// The dialog returns two files that exist and one name without extension that does not, so both
// ways of the open command run in a single call.
TEST_F(DocumentsTest, FileDialogOpensEachChosenFileAndOffersToCreateAMissingOne)
{
    ASSERT_TRUE(build());
    const QString a = writeFile(u"a.html"_qs, kPage);
    const QString b = writeFile(u"b.html"_qs, kPage);
    const QString fresh = tempPath(u"fresh"_qs);
    openAnswers.append({a, b, fresh});
    // Answers the question whether the missing file is to be created. The two existing files need
    // no answer.
    boxes.script(JyxID::kYes);
    form->commands().action(cmd::FileOpen)->trigger();
    ASSERT_EQ(tabs().size(), 3);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Can't Open File"_qs);
    // The default extension was added and the empty file made.
    EXPECT_EQ(tabs()[2]->path.toQString(), fresh + u".html"_qs);
    EXPECT_TRUE(QFile::exists(fresh + u".html"_qs));
    EXPECT_EQ(current(), tabs()[2]);
    EXPECT_EQ(form->openDialogFilterIndex, 3);
    // The file that was just created enters the recent list like the two that existed.
    EXPECT_EQ(prg->ifc->recentFiles.count(), 3);
}

// Started from the desktop the working folder is "/": the dialogs never
// start there, but in the document's folder or the home folder.
TEST_F(DocumentsTest, FileDialogsStartInTheCurrentDocumentsFolder)
{
    ASSERT_TRUE(build());
    // An empty list stands for a cancelled dialog. Nothing opens, but the folder the dialog was
    // asked to start in is recorded and can be checked.
    openAnswers.append(QStringList());
    form->commands().action(cmd::FileOpen)->trigger();
    ASSERT_EQ(openDialogs, 1);
    EXPECT_EQ(lastOpenRequest.folder, QDir::homePath()) << "nothing open, nothing remembered";
    saveAnswers.append(QString());
    form->commands().action(cmd::FileSaveAs)->trigger();
    ASSERT_EQ(saveDialogs, 1);
    EXPECT_EQ(lastSaveRequest.folder, QDir::homePath());

    // Lies two folders deep, so the document's own folder cannot be mistaken for the folder that
    // holds the test's files.
    const QString page = writeFile(u"site/sub/page.html"_qs, kPage);
    ASSERT_EQ(open(page), 0);
    openAnswers.append(QStringList());
    form->commands().action(cmd::FileOpen)->trigger();
    EXPECT_EQ(lastOpenRequest.folder, QFileInfo(page).path());
}

TEST_F(DocumentsTest, KeyboardCyclesTheTabsAndAMiddleClickClosesOne)
{
    ASSERT_TRUE(build());
    // The View menu opened while one document was open.
    emit form->commands().menu(cmd::MainViewSubmenu)->aboutToShow();
    // The first file replaces the blank document, so the tabs have the indexes 0 to 2 and the last
    // one opened is current.
    for (const char16_t *name : {u"1.html", u"2.html", u"3.html"})
        ASSERT_EQ(open(writeFile(QString::fromUtf16(name), kPage)), 0);
    QTabBar *bar = form->LMDTabControl1;
    ASSERT_EQ(bar->currentIndex(), 2);
    form->activateWindow();
    // Keys and focus go to the active window, so the key presses below have to wait until the form
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    form->LMDEdit1->setFocus();
    const int page = form->MainPageControl->currentIndex();
    // From the last tab the step forward wraps round: index 2 goes to 0.
    QTest::keyClick(form->LMDEdit1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(EditDocument::ofView(form->LMDEdit1), tabs()[0]->document);
    EXPECT_EQ(form->MainPageControl->currentIndex(), page) << "the documents turn, not the Editor, Preview and Browser pages";
    // The same from the document tabs themselves.
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(form->MainPageControl->currentIndex(), page);
    // Back to the first tab, so the step backwards has to wrap from 0 to 2. Qt reports Shift+Tab
    // as Key_Backtab, which is why that key is sent.
    form->selectTabWithIndex(bar, 0, kNoState, 0);
    form->LMDEdit1->setFocus();
    QTest::keyClick(form->LMDEdit1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(bar->currentIndex(), 2);
    form->FirstTabBtnClick();
    EXPECT_EQ(bar->currentIndex(), 0);
    // At index 0 there is nothing before the current tab. Last must be enabled even though the
    // View menu was last opened with a single document, when neither command had anywhere to go.
    EXPECT_FALSE(form->commands().action(cmd::FirstTabBtn)->isEnabled());
    EXPECT_TRUE(form->commands().action(cmd::LastTabBtn)->isEnabled());

    // A middle click closes the tab under the pointer, not the active one.
    fileinfoclass *second = tabs()[1];
    QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(tabs().size(), 2);
    // The pointer was taken before the click and is only compared here; the document it named is
    // closed and must not be read.
    EXPECT_FALSE(tabs().contains(second));
    EXPECT_EQ(bar->currentIndex(), 0);
    // The empty part of the strip holds no tab.
    const QPoint empty(bar->width() - 2, bar->height() / 2);
    // tabAt() returns -1 where there is no tab. If the tabs fill the strip to its end, the point
    // lies on a tab and the check is left out.
    if (bar->tabAt(empty) < 0) {
        QTest::mouseClick(bar, Qt::MiddleButton, {}, empty);
        EXPECT_EQ(tabs().size(), 2);
    }
    // A left click selects the clicked tab's document in the view.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(EditDocument::ofView(form->LMDEdit1), tabs()[1]->document);
}

// Middle-clicks a modified tab in the background twice, first cancelling the question and then
// discarding the changes. The selection must not move in either case.
TEST_F(DocumentsTest, AMiddleClickOnAModifiedTabKeepsTheActiveTab)
{
    ASSERT_TRUE(build());
    for (const char16_t *name : {u"1.html", u"2.html", u"3.html"})
        ASSERT_EQ(open(writeFile(QString::fromUtf16(name), kPage)), 0);
    QTabBar *bar = form->LMDTabControl1;
    fileinfoclass *active = tabs()[2];
    fileinfoclass *modified = tabs()[0];
    modified->document->setText(u"changed\n"_qs);
    // Changing the text of a background document must not bring it to the front, or the checks
    // below would prove nothing.
    ASSERT_EQ(current(), active);
    // The save question dismissed: nothing closes, the active tab stays.
    boxes.script(JyxID::kCancel);
    QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->tabRect(0).center());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Save Changes?"_qs);
    EXPECT_EQ(tabs().size(), 3);
    EXPECT_EQ(current(), active);
    EXPECT_EQ(EditDocument::ofView(form->LMDEdit1), active->document);
    // "Don't Save" closes it, and the active tab stays as well.
    boxes.script(JyxID::kFirstCustom + 1);
    // The cancelled attempt closed nothing, so index 0 is still the modified document.
    QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(tabs().size(), 2);
    EXPECT_FALSE(tabs().contains(modified));
    // Compared as a document and not by index, because the active tab moved from index 2 to 1 when
    // the first one closed.
    EXPECT_EQ(current(), active);
}

TEST_F(DocumentsTest, SelectionRules)
{
    ASSERT_TRUE(build());
    for (const char16_t *name : {u"1.html", u"2.html", u"3.html"})
        ASSERT_EQ(open(writeFile(QString::fromUtf16(name), kPage)), 0);
    QTabBar *bar = form->LMDTabControl1;
    // Index 7 is beyond the three tabs. The call returns 0 and leaves the selection as it was.
    EXPECT_EQ(form->selectTabWithIndex(bar, 7, kNoState, 0), 0);
    EXPECT_EQ(bar->currentIndex(), 2);
    EXPECT_EQ(form->selectTab(bar, tabs()[2], nullptr, selectflags::kActiveIsDone), selectresult::kAlreadyActive);
    // Set by hand to look as if a selection were already running. A further one is then refused as
    // busy unless it carries kNested, which marks it as part of the running one.
    form->tabSelectionDepth = 1;
    EXPECT_EQ(form->selectTab(bar, tabs()[0], nullptr, 0), selectresult::kBusy);
    EXPECT_EQ(bar->currentIndex(), 2);
    EXPECT_EQ(form->selectTab(bar, tabs()[0], nullptr, selectflags::kNested), 0);
    EXPECT_EQ(bar->currentIndex(), 0);
    form->tabSelectionDepth = 0;
    form->tabSelectEnabled = false;
    EXPECT_EQ(form->selectTabWithIndex(bar, 1, kNoState, 0), selectresult::kNotReady);
    // Switched on again so that whatever still runs on this form finds the selection working.
    form->tabSelectEnabled = true;
}

TEST_F(DocumentsTest, TemplatesMenuAndNewDocumentsFromTemplates)
{
    ASSERT_TRUE(build());
    const QString all = prg->vol->templatesFolder.toQString();
    // A folder with a template's extension, to show that the menu takes files and not just
    // matching names.
    QDir().mkpath(all + u"/skip.txt"_qs);
    // Opening for writing is enough to create the empty files. They are made out of order so that
    // the menu's sorting shows.
    for (const char16_t *name : {u"b.txt", u"A.txt", u"a2-.txt", u"HTML 4.01 Old.txt", u"Script JavaScript.txt"})
        QFile(all + u'/' + QString::fromUtf16(name)).open(QIODevice::WriteOnly);
    QDir().mkpath(all + u"/More"_qs);
    for (const char16_t *name : {u"m2.txt", u"m1.txt"})
        QFile(all + u"/More/"_qs + QString::fromUtf16(name)).open(QIODevice::WriteOnly);
    {
        // The block closes the file at its end, so the text is on disk before the menu is built
        // and the template is read.
        QFile f(all + u"/b.txt"_qs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>from b</p>\n");
    }
    form->buildTemplateMenu();
    QMenu *menu = form->commands().menu(cmd::FileNewFromTemplate);
    QStringList items;
    for (QAction *a : menu->actions())
        items.append(a->isSeparator() ? u"-"_qs : a->text());
    // The shipped templates went to the missing user folder and come first.
    EXPECT_TRUE(QFile::exists(prg->vol->userTemplatesFolder.toQString() + u"/HTML5.txt"_qs));
    // The shipped templates come first and their number is not fixed here, so the test looks for A
    // and counts from there.
    const qsizetype at = items.indexOf(u"A"_qs);
    ASSERT_GE(at, 0) << items.join(u',').toStdString();
    // The order ignores case: A, a2-, b, HTML, Script. The name that ends in a dash appears as a
    // separator, which is why one stands between A and b.
    EXPECT_EQ(items.mid(at, 5), (QStringList{u"A"_qs, u"-"_qs, u"b"_qs, u"HTML 4.01 Old"_qs,
                                             u"Script JavaScript"_qs}));
    EXPECT_FALSE(items.contains(u"skip"_qs));
    EXPECT_LT(items.indexOf(u"HTML5"_qs), at);
    EXPECT_EQ(items.first(), u"Blank Document"_qs);
    EXPECT_EQ(items.mid(items.size() - 2), (QStringList{u"Refresh"_qs, u"Quick Help"_qs}));
    // "More" holds its folder's templates and ends with the last of them.
    ASSERT_EQ(items.mid(items.size() - 4, 2), (QStringList{u"More"_qs, u"-"_qs}));
    // Counted from the end, Quick Help is 1, Refresh 2, the separator 3 and More 4.
    QMenu *more = menu->actions()[items.size() - 4]->menu();
    ASSERT_NE(more, nullptr);
    QStringList moreItems;
    for (QAction *a : more->actions())
        moreItems.append(a->isSeparator() ? u"-"_qs : a->text());
    EXPECT_EQ(moreItems, (QStringList{u"m1"_qs, u"m2"_qs})) << moreItems.join(u',').toStdString();

    // Reads the menu's actions anew at each call, so it also finds items that a refresh added. It
    // returns false when no item has the caption, and the assertions around it then fail.
    auto choose = [&](const QString &caption) {
        for (QAction *a : menu->actions()) {
            if (a->text() == caption) {
                a->trigger();
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(choose(u"b"_qs));
    fileinfoclass *doc = current();
    // The new document takes the template's text but not its path, so saving it cannot overwrite
    // the template and the recent list stays empty.
    EXPECT_TRUE(doc->path.isEmpty());
    EXPECT_FALSE(doc->hasDiskFile);
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(doc->document->text(), u"<p>from b</p>\n"_qs);
    EXPECT_EQ(prg->ifc->recentFiles.count(), 0);
    form->refreshCaption(0);
    EXPECT_TRUE(form->windowTitle().startsWith(u"[Untitled]"_qs)) << form->windowTitle().toStdString();

    // The HTML5 recommendation, until its tip is turned off.
    QString tipText;
    {
        // Set up before the item is chosen, because the tip is modal and the trigger does not
        // return until someone has answered it.
        qxtest::ModalAnswer<TJyxTipForm> tip([&](TJyxTipForm *window) {
            tipText = window->text;
            EXPECT_EQ(window->parentWidget(), form.get());
            window->TipCheckBox->setChecked(true);
            window->OKBtn->click();
        });
        ASSERT_TRUE(choose(u"HTML 4.01 Old"_qs));
        ASSERT_TRUE(tip.answered());
    }
    EXPECT_TRUE(tipText.startsWith(u"We recommend that new documents use HTML5"_qs));
    // Ticking the box and pressing OK has cleared this bit, and that keeps the tip away the next
    // time.
    EXPECT_FALSE(prg->ifc->tipFlags & 0x1000);
    // Still presses OK if the tip should appear against expectation. The test then fails at the
    // check and does not hang in a modal window.
    qxtest::ModalAnswer<TJyxTipForm> noTip([](TJyxTipForm *window) { window->OKBtn->click(); });
    ASSERT_TRUE(choose(u"HTML 4.01 Old"_qs));
    EXPECT_FALSE(noTip.answered()) << "turned off";

    ASSERT_TRUE(choose(u"Script JavaScript"_qs));
    // This template is an empty file, so its type can only come from the template's name.
    EXPECT_EQ(current()->getType(), doctype::kJavaScript);

    // A template added later shows after Refresh.
    QFile(all + u"/c.txt"_qs).open(QIODevice::WriteOnly);
    // The file was created after the menu was built, so choosing it below works only if the
    // refresh read the folder again.
    form->templateRefreshClick();
    EXPECT_EQ(status(), u"New document templates refreshed."_qs);
    EXPECT_TRUE(choose(u"c"_qs));
}

} // namespace
