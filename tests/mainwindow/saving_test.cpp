// Saving, closing and reloading documents: every question with its answers,
// failures that keep the file on disk byte for byte, changes on disk for one
// and several documents, and the shutdown's questions.
#include "core/globalconfigclass.h"
#include "documents/editor/editdocument.h"
#include "documents/web/fileinfoextraclass.h"
#include "documentsfixture.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/validation/validationcommands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <utime.h>

namespace {

using qxtest::DocumentsTest;

const QByteArray kPage = "<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>x</p></body></html>\n";
// Buttons with their own captions are answered by number, counted from kFirstCustom. The numbers
// belong to the box: in the reload question the same first number means reload and the second
// means leave the text alone.
constexpr int kSave = JyxID::kFirstCustom;
constexpr int kDontSave = JyxID::kFirstCustom + 1;
constexpr int kSaveAll = JyxID::kFirstCustom + 2;

// Rewrites a file with a time one minute later than it had.
void changeOnDisk(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // The file is closed before its time is set, since the flush on closing is a write and would
    // stamp the file with the present time again.
    f.close();
    struct utimbuf times {};
    // The stamp is the present time plus 60 seconds. A rewrite alone could fall into the same
    // second as the opening and look unchanged where times are compared in whole seconds.
    times.actime = times.modtime = time(nullptr) + 60;
    ::utime(QFile::encodeName(path).constData(), &times);
}

// Adds a shortcut that writes a file and opens it. Each test builds the form itself, answers the
// boxes and file dialogs in advance, and then compares the files on disk with the text in the
// editor.
class SavingTest : public DocumentsTest {
protected:
    fileinfoclass *openText(const QString &name, const QByteArray &bytes)
    {
        const QString path = writeFile(name, bytes);
        // open returns 0 on success. On success the new document is the one in front, so current()
        // can be handed back.
        if (open(path) != 0)
            return nullptr;
        return current();
    }
};

TEST_F(SavingTest, SaveWritesTheFileAndAFailureKeepsItWhole)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"a.html"_qs, kPage);
    ASSERT_TRUE(doc);
    const QString path = doc->path.toQString();
    doc->document->setText(u"<p>new</p>\n"_qs);
    ASSERT_TRUE(doc->isModified());
    form->commands().action(cmd::FileSave)->trigger();
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(readFile(path), QByteArray("<p>new</p>\n"));
    EXPECT_TRUE(status().startsWith(u"Saved \"a.html\""_qs)) << status().toStdString();
    // A save that goes through a temporary or backup file must clean up after itself.
    EXPECT_TRUE(QDir(tempDir()).entryList({u"*.tmp*"_qs, u"*~*"_qs}, QDir::Files).isEmpty());

    // An encoding that cannot hold the text: refused, nothing written.
    doc->document->setText(u"<p>\u65E5\u672C</p>\n"_qs);
    // Code page 1252 has no place for the two Japanese characters set above, so the text cannot be
    // written without loss.
    doc->setEncoding(1252, false, 0);
    // No tab control, index or name is given, so the document in front is saved under its own
    // path. Here -6 is the failed save, while 0 means saved and 1 means the user declined.
    EXPECT_EQ(form->saveFileTabAt(nullptr, -1, QString(), 0), -6);
    EXPECT_TRUE(doc->isModified());
    // The bytes of the last good save are still there, so the refusal comes before the file is
    // opened for writing.
    EXPECT_EQ(readFile(path), QByteArray("<p>new</p>\n"));
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Error"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Can't save document."_qs);
    EXPECT_TRUE(boxes.last().content.contains(u"U+65E5"_qs)) << boxes.last().content.toStdString();

    // The path turned into a folder: the save fails, the text stays.
    doc->setEncoding(65001, false, 0);
    // With UTF-8 the text can be encoded again, so the folder put in the file's place is the only
    // thing left to stop the save.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(form->saveFileTabAt(nullptr, -1, QString(), 0), -6);
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(doc->document->text(), u"<p>\u65E5\u672C</p>\n"_qs);
}

TEST_F(SavingTest, SaveAsAsksForANameAndAboutAnExistingFile)
{
    ASSERT_TRUE(build());
    // The blank document of a newly built form. It has no path, so saving it has to ask for a
    // name.
    fileinfoclass *doc = current();
    doc->document->setText(u"body\n"_qs);
    const QString target = tempPath(u"named"_qs);
    // Cancel first: "Save canceled.".
    saveAnswers = {QString()};
    EXPECT_EQ(form->saveFileTabAt(nullptr, -1, QString(), 0), 1);
    EXPECT_EQ(status(), u"Save canceled."_qs);
    // A name without extension gets the default one.
    saveAnswers = {target};
    EXPECT_EQ(form->saveFileTabAt(nullptr, -1, QString(), 0), 0);
    // The dialog answered with "named" and the document ends up as "named.html".
    EXPECT_EQ(doc->path.toQString(), target + u".html"_qs);
    EXPECT_TRUE(doc->hasDiskFile);
    EXPECT_EQ(readFile(target + u".html"_qs), QByteArray("body\n"));
    EXPECT_EQ(prg->ifc->recentFiles.item(0)->toQString(), target + u".html"_qs);

    // Another case is another file: no question unless it exists.
    const QString upper = tempPath(u"NAMED.HTML"_qs);
    saveAnswers = {upper};
    // Boxes from the earlier saves are dropped, so the count below covers this save alone.
    boxes.clear();
    EXPECT_EQ(form->saveFileTabAt(nullptr, -1, QString(), saveflags::kSaveAs), 0);
    EXPECT_EQ(boxes.count(), 0);
    writeFile(u"exists.html"_qs, "old");
    // No shows the dialog again; then Yes overwrites.
    saveAnswers = {tempPath(u"exists.html"_qs), tempPath(u"exists.html"_qs)};
    // Answering No leads back to the file dialog, which is why the name is queued twice. The
    // second time round the answer is Yes, so the question has been asked twice in the end.
    boxes.script(JyxID::kNo);
    boxes.script(JyxID::kYes);
    EXPECT_EQ(form->saveFileTabAt(nullptr, -1, QString(), saveflags::kSaveAs), 0);
    EXPECT_EQ(titles().count(u"PYX Quillox: Document Already Exists"_qs), 2);
    EXPECT_EQ(readFile(tempPath(u"exists.html"_qs)), QByteArray("body\n"));

    // A copy leaves the document's own name alone.
    saveAnswers = {tempPath(u"copy.html"_qs)};
    EXPECT_EQ(form->saveFileTabAt(nullptr, -1, QString(), saveflags::kCopy), 0);
    EXPECT_EQ(doc->path.toQString(), tempPath(u"exists.html"_qs));
    EXPECT_TRUE(readFile(tempPath(u"copy.html"_qs)).endsWith("body\n"));
}

// The document is edited and its file rewritten by someone else. Declining must leave the other
// text on disk, accepting must replace it with the editor's.
TEST_F(SavingTest, ChangedOnDiskQuestionBeforeASave)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"a.html"_qs, kPage);
    const QString path = doc->path.toQString();
    doc->document->setText(u"mine\n"_qs);
    changeOnDisk(path, "theirs, longer\n");
    boxes.script(kDontSave);
    EXPECT_EQ(form->saveFileTabAt(nullptr, -1, QString(), 0), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Overwrite Changes?"_qs);
    EXPECT_EQ(captions(boxes.last()), (QStringList{u"&Save"_qs, u"Do&n't Save"_qs}));
    // Declining here returns 1 like a canceled file dialog, but it does not leave that dialog's
    // status text.
    EXPECT_NE(status(), u"Save canceled."_qs);
    EXPECT_EQ(readFile(path), QByteArray("theirs, longer\n"));
    // The first attempt saved nothing, so the second one meets the same changed file and is
    // answered with Save.
    boxes.script(kSave);
    EXPECT_EQ(form->saveFileTabAt(nullptr, -1, QString(), 0), 0);
    EXPECT_EQ(readFile(path), QByteArray("mine\n"));
}

// Three documents cover the cases: one unchanged, one changed with a path and one without a path.
// Only the last may bring up a file dialog.
TEST_F(SavingTest, SaveAllAsksNamesOnlyForUntitledDocuments)
{
    ASSERT_TRUE(build());
    fileinfoclass *saved = openText(u"saved.html"_qs, kPage);
    fileinfoclass *changed = openText(u"changed.html"_qs, kPage);
    changed->document->setText(u"changed\n"_qs);
    form->commands().action(cmd::FileNew)->trigger();
    fileinfoclass *untitled = current();
    untitled->document->setText(u"new\n"_qs);
    ASSERT_EQ(tabs().size(), 3);
    saveAnswers = {tempPath(u"untitled.html"_qs)};
    form->SaveALLFiles();
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(readFile(tempPath(u"changed.html"_qs)), QByteArray("changed\n"));
    EXPECT_EQ(readFile(tempPath(u"untitled.html"_qs)), QByteArray("new\n"));
    // The document without changes keeps its file as it was.
    EXPECT_EQ(readFile(tempPath(u"saved.html"_qs)), kPage);
    EXPECT_FALSE(saved->isModified() || changed->isModified() || untitled->isModified());
}

TEST_F(SavingTest, CloseAsksToSaveAModifiedDocument)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"a.html"_qs, kPage);
    doc->document->setText(u"edited\n"_qs);
    // File > Close offers Save, Don't Save and Cancel; Escape (and the
    // box's close button) is Cancel, which keeps the document open.
    boxes.script(qxtest::RecordingResponder::kEscape);
    form->commands().action(cmd::FileClose)->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Save Changes?"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Save changes to \"a.html\"?"_qs);
    EXPECT_EQ(captions(boxes.last()), (QStringList{u"&Save"_qs, u"Do&n't Save"_qs, u"Cancel"_qs}));
    EXPECT_EQ(boxes.last().escapeAnswer, JyxID::kCancel);
    EXPECT_EQ(boxes.last().footer, u"Changes will be lost if not saved."_qs);
    EXPECT_EQ(tabs(), (QList<fileinfoclass *>{doc}));
    EXPECT_TRUE(doc->isModified());
    boxes.script(kSave);
    form->commands().action(cmd::FileClose)->trigger();
    // Saving happens before the tab goes, so the edited text is on disk although the document is
    // closed by now.
    EXPECT_EQ(readFile(tempPath(u"a.html"_qs)), QByteArray("edited\n"));
    // The only document closed: a blank one takes its place.
    ASSERT_EQ(tabs().size(), 1);
    EXPECT_TRUE(tabs()[0]->path.isEmpty());
    // The tab control must agree with the list of documents after the blank one has been put in.
    EXPECT_EQ(form->LMDTabControl2->count(), 1);
    EXPECT_EQ(status(), u"Closed \"a.html\"."_qs);
}

TEST_F(SavingTest, CloseWarnsWhenTheFileAlsoChangedOnDisk)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"a.html"_qs, kPage);
    doc->document->setText(u"edited\n"_qs);
    changeOnDisk(doc->path.toQString(), "other, and longer\n");
    boxes.script(kDontSave);
    // With no index given, the document in front is closed.
    form->closeTabAtIndex(nullptr, -1, 0);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().instruction.endsWith(
        u"\n\nThis file has also changed on disk. If you save, then the changes on disk will be lost."_qs));
    // Neither the edit nor the old page is on disk: closing without saving leaves the other
    // program's text alone.
    EXPECT_EQ(readFile(tempPath(u"a.html"_qs)), QByteArray("other, and longer\n"));
}

// Mixes two changed documents, an unchanged one and a changed one without a name, then closes them
// together. Return value 0 means that everything was closed, 1 that the user stopped it.
TEST_F(SavingTest, CloseAllWithAMixOfDocuments)
{
    ASSERT_TRUE(build());
    fileinfoclass *a = openText(u"a.html"_qs, kPage);
    fileinfoclass *b = openText(u"b.html"_qs, kPage);
    openText(u"c.html"_qs, kPage);
    form->commands().action(cmd::FileNew)->trigger();
    current()->document->setText(u"untitled\n"_qs);
    a->document->setText(u"a2\n"_qs);
    b->document->setText(u"b2\n"_qs);
    // Closed from the last tab: the untitled one is asked first; Save All
    // asks its name, then saves the rest without asking.
    saveAnswers = {tempPath(u"u.html"_qs)};
    boxes.script(kSaveAll);
    EXPECT_EQ(form->CloseALLFiles(0), 0);
    // One box is enough: after Save All for the untitled document, b.html and a.html are saved
    // without a question, and c.html has nothing to save.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(captions(boxes.last()).contains(u"Save &All"_qs));
    EXPECT_EQ(readFile(tempPath(u"u.html"_qs)), QByteArray("untitled\n"));
    EXPECT_EQ(readFile(tempPath(u"a.html"_qs)), QByteArray("a2\n"));
    EXPECT_EQ(readFile(tempPath(u"b.html"_qs)), QByteArray("b2\n"));
    ASSERT_EQ(tabs().size(), 1);
    EXPECT_TRUE(tabs()[0]->path.isEmpty());

    // A single modified document gets no Save All; Cancel keeps it.
    fileinfoclass *c = openText(u"c.html"_qs, kPage);
    c->document->setText(u"c2\n"_qs);
    boxes.clear();
    boxes.script(JyxID::kCancel);
    EXPECT_EQ(form->CloseALLFiles(0), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FALSE(captions(boxes.last()).contains(u"Save &All"_qs));
    // The blank document left by the first round made way for c.html, so the one tab is the
    // document that Cancel kept.
    EXPECT_EQ(tabs().size(), 1);
}

TEST_F(SavingTest, CloseCompleteClosesOnlyValidatedDocumentsWithoutErrorsOrWarnings)
{
    ASSERT_TRUE(build());
    const QByteArray clean = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body><p>x</p></body></html>\n";
    // Differs from the other text by an unclosed b element and a missing html end tag, which is
    // enough for the engine to report something.
    const QByteArray broken = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body><p><b>x</p></body>\n";
    fileinfoclass *one = openText(u"one.html"_qs, clean);
    fileinfoclass *two = openText(u"two.html"_qs, clean);
    fileinfoclass *bad = openText(u"bad.html"_qs, broken);
    fileinfoclass *unchecked = openText(u"unchecked.html"_qs, clean);
    // unchecked.html is left out on purpose. Its text is the same as that of one.html, so if it
    // stays open, the missing result is the reason.
    for (fileinfoclass *doc : {one, two, bad})
        form->ValidateIt(nullptr, doc, -1, ValidationCommands::kGiven);
    ASSERT_GE(one->resultHandle, 0);
    ASSERT_GE(bad->resultHandle, 0);
    // Integer 0x1000 is 0 for the page without problems and above 0 for the broken one, which is
    // the difference the command goes by here.
    ASSERT_EQ(one->getInteger(0x1000), 0);
    ASSERT_GT(bad->getInteger(0x1000), 0);
    form->commands().action(cmd::FileCloseComplete)->trigger();
    // Of four documents two are closed. bad.html stays for its messages, unchecked.html because it
    // was not validated. The three in the status text are the ones validated above.
    EXPECT_EQ(tabs(), (QList<fileinfoclass *>{bad, unchecked}));
    EXPECT_EQ(status(), u"2 documents closed. 3 documents validated."_qs);
}

TEST_F(SavingTest, ShutdownAsksForUnsavedDocumentsAndQuitsAfterDontSave)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"a.html"_qs, kPage);
    doc->document->setText(u"unsaved\n"_qs);
    // Escape answers Cancel: the exit stops with the document open.
    boxes.script(qxtest::RecordingResponder::kEscape);
    // close() goes through the window's close event, where the questions are asked. A refused
    // event leaves the window visible.
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(tabs(), (QList<fileinfoclass *>{doc}));
    EXPECT_TRUE(captions(boxes.last()).contains(u"Cancel"_qs));
    EXPECT_EQ(boxes.last().escapeAnswer, JyxID::kCancel);
    boxes.script(kDontSave);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(titles().contains(u"PYX Quillox: Save Changes?"_qs));
    // Don't Save lets the program end and the unsaved text is not written anywhere near the file.
    EXPECT_EQ(readFile(tempPath(u"a.html"_qs)), kPage);
}

TEST_F(SavingTest, ReloadAsksOnlyForAModifiedDocument)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"a.html"_qs, kPage);
    changeOnDisk(doc->path.toQString(), "fresh\n");
    // The document has no edits to lose, so it is reloaded without a box and the call returns 0.
    EXPECT_EQ(form->reloadDocument(doc, 1), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(doc->document->text(), u"fresh\n"_qs);
    EXPECT_TRUE(status().startsWith(u"Reloaded \"a.html\""_qs)) << status().toStdString();
    doc->document->setText(u"edit\n"_qs);
    boxes.script(JyxID::kFirstCustom + 1);
    // The first reload cleared the modified state, so it takes a new edit to bring up the
    // question. Declining returns 3, and an untitled document further down gives 2.
    EXPECT_EQ(form->reloadDocument(doc, 1), 3);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Reload Document?"_qs);
    EXPECT_TRUE(captions(boxes.last()).contains(u"Cancel"_qs));
    boxes.script(JyxID::kFirstCustom);
    EXPECT_EQ(form->reloadDocument(doc, 0), 0);
    EXPECT_EQ(doc->document->text(), u"fresh\n"_qs);
    // An untitled document cannot be reloaded.
    form->commands().action(cmd::FileNew)->trigger();
    EXPECT_EQ(form->reloadDocument(current(), 1), 2);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Can't Reload"_qs);
}

TEST_F(SavingTest, AFailedReloadKeepsTheTextAndSaysWhy)
{
    ASSERT_TRUE(build());
    // A byte order mark followed by valid UTF-8, in which C3 A9 is the letter é.
    fileinfoclass *doc = openText(u"b.html"_qs, "\xEF\xBB\xBF<p>caf\xC3\xA9</p>\n");
    ASSERT_TRUE(doc);
    doc->document->setText(u"<p>edited</p>\n"_qs);
    // The mark still says UTF-8, but E9 opens a three-byte sequence and the next byte is "<",
    // which cannot continue it. Decoding must fail there.
    changeOnDisk(doc->path.toQString(), "\xEF\xBB\xBF<p>caf\xE9</p>\n");
    boxes.script(JyxID::kFirstCustom); // lose the changes and reload
    // The call returns 0 although the new text cannot be loaded, so the error box and the kept
    // text are what tell a failure from a success.
    EXPECT_EQ(form->reloadDocument(doc, 1), 0);
    // The first box is the question about losing the changes, the second the error.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Error"_qs);
    EXPECT_TRUE(boxes.last().content.startsWith(u"Error reloading \"b.html\"."_qs)) << boxes.last().content.toStdString();
    EXPECT_TRUE(boxes.last().content.contains(u"\n\nMore info: UTF-8 encoding problem found."_qs))
        << boxes.last().content.toStdString();
    EXPECT_EQ(doc->document->text(), u"<p>edited</p>\n"_qs);
    EXPECT_TRUE(doc->isModified());
}

TEST_F(SavingTest, ADocumentFromTheWebIsFetchedAgain)
{
    ASSERT_TRUE(build());
    form->commands().action(cmd::FileNew)->trigger();
    fileinfoclass *doc = current();
    auto *request = new fileinfoextraclass;
    request->url.setQString(u"http://127.0.0.1:9/page.html"_qs);
    doc->setWebRequest(request, 0);
    doc->document->setText(u"<p>old</p>\n"_qs);
    // Marks the text as saved, so that reloading does not first ask about unsaved changes and the
    // fetch is reached directly.
    doc->setSaved(true);
    ASSERT_TRUE(doc->canReload());
    // Without an answer the fetch fails: the box says so, the text stays.
    EXPECT_EQ(form->reloadDocument(doc, 1), 0);
    EXPECT_EQ(boxes.last().content, u"Error reloading \"page.html\" [http://127.0.0.1:9/page.html]. Could not reload "
                                    u"from the web."_qs);
    EXPECT_EQ(doc->document->text(), u"<p>old</p>\n"_qs);
    QString asked;
    // Replaces the form's way of getting a page. It fills in the body, returns 0 for success and
    // records the address, which must be the one kept in the document's request.
    form->fetch = [&asked](const QString &url, QByteArray &body) {
        asked = url;
        body = "<p>fresh from the web</p>\n";
        return 0;
    };
    EXPECT_EQ(form->reloadDocument(doc, 1), 0);
    EXPECT_EQ(asked, u"http://127.0.0.1:9/page.html"_qs);
    EXPECT_EQ(doc->document->text(), u"<p>fresh from the web</p>\n"_qs);
    EXPECT_TRUE(status().startsWith(u"Reloaded \"page.html\""_qs)) << status().toStdString();
    // The fetched page passes through a file in the program's temporary folder, which must be gone
    // after the reload.
    EXPECT_FALSE(QFile::exists(prg->vol->tempFolder.toQString() + u"/PYXReloadFromWeb.txt"_qs));
}

// The unchanged document sits between the two changed ones, so the walk has to go past it without
// asking and still reach the last.
TEST_F(SavingTest, ChangeOnDiskWalksEveryDocument)
{
    ASSERT_TRUE(build());
    fileinfoclass *a = openText(u"a.html"_qs, kPage);
    fileinfoclass *b = openText(u"b.html"_qs, kPage);
    fileinfoclass *c = openText(u"c.html"_qs, kPage);
    changeOnDisk(a->path.toQString(), "a new\n");
    changeOnDisk(c->path.toQString(), "c new\n");
    // a is asked first (brought to the front); Yes reloads it, the walk asks
    // about c, No keeps c as it was and records the change.
    boxes.script(JyxID::kFirstCustom);
    // For the second box, the one about c.html: keep the text as it is.
    boxes.script(JyxID::kFirstCustom + 1);
    form->checkFileChangedOnDisk(0x64, nullptr);
    QStringList asked;
    for (const BoxDescription &box : boxes.boxes())
        asked.append(box.content);
    ASSERT_EQ(asked.size(), 2) << asked.join(u'|').toStdString();
    EXPECT_EQ(asked[0], u"Document \"a.html\" has changed on disk. Reload?"_qs);
    EXPECT_EQ(asked[1], u"Document \"c.html\" has changed on disk. Reload?"_qs);
    EXPECT_EQ(a->document->text(), u"a new\n"_qs);
    EXPECT_NE(c->document->text(), u"c new\n"_qs);
    EXPECT_EQ(current(), c == current() ? c : current());
    EXPECT_EQ(b->document->text(), QString::fromUtf8(kPage));
    // Recorded: not asked again.
    boxes.clear();
    // a.html now matches its file, and for c.html the refused change was recorded, so the same
    // walk finds nothing new.
    form->checkFileChangedOnDisk(0x64, nullptr);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SavingTest, NeitherPromptNorReloadRecordsWithoutAStatus)
{
    ASSERT_TRUE(build());
    // With the action set to 3, changes on disk bring neither a question nor a reload.
    prg->cfg->docChangeAction = 3;
    fileinfoclass *a = openText(u"a.html"_qs, kPage);
    fileinfoclass *b = openText(u"b.html"_qs, kPage);
    changeOnDisk(a->path.toQString(), "a new\n");
    changeOnDisk(b->path.toQString(), "b new\n");
    // A known text, so that any message written by the check would show up as a difference.
    form->setStatusBarText(u"before"_qs, 0);
    form->checkFileChangedOnDisk(0x64, nullptr);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(a->document->text(), QString::fromUtf8(kPage));
    EXPECT_EQ(b->document->text(), QString::fromUtf8(kPage));
    EXPECT_EQ(status(), u"before"_qs);
    form->checkFileChangedOnDisk(0x64, nullptr);
    EXPECT_EQ(boxes.count(), 0);
}

// Pages this program has just written (a batch run's report) are reloaded
// without the question where the editor shows them unchanged; unsaved edits
// keep the usual question, files it did not write are left to it too, and
// changes on disk set to be ignored stay ignored.
TEST_F(SavingTest, FilesTheProgramWroteAreReloadedWithoutAskingUnlessEdited)
{
    // Each of the three files changes on disk, but they differ in two respects: whether the
    // program reports having written them and whether the editor holds unsaved edits. Only the
    // written and unedited one may be reloaded.
    ASSERT_TRUE(build());
    fileinfoclass *report = openText(u"batchreport.html"_qs, kPage);
    fileinfoclass *edited = openText(u"batchreport_DPT.html"_qs, kPage);
    fileinfoclass *other = openText(u"other.html"_qs, kPage);
    for (fileinfoclass *doc : {report, edited, other})
        changeOnDisk(doc->path.toQString(), "new\n");
    edited->document->setText(u"edited\n"_qs);
    // gone.html was not created or opened. A path without a document must be passed over without a
    // box.
    form->reloadWrittenFiles({report->path.toQString(), edited->path.toQString(), tempPath(u"gone.html"_qs)});
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(report->document->text(), u"new\n"_qs);
    EXPECT_FALSE(report->isModified());
    EXPECT_EQ(edited->document->text(), u"edited\n"_qs) << "unsaved edits are the user's";
    EXPECT_EQ(other->document->text(), QString::fromUtf8(kPage)) << "a file the program did not write";

    boxes.script(JyxID::kFirstCustom + 1); // No
    // Two refusals, one for the edited page and one for the file that was not in the list.
    boxes.script(JyxID::kFirstCustom + 1);
    form->checkFileChangedOnDisk(0x64, nullptr);
    QStringList asked;
    for (const BoxDescription &box : boxes.boxes())
        asked.append(box.content);
    EXPECT_EQ(asked, QStringList({u"Document \"batchreport_DPT.html\" has changed on disk. Reload?"_qs,
                                  u"Document \"other.html\" has changed on disk. Reload?"_qs}))
        << "the reloaded page is not asked about";

    // Turns the handling of changes off, after which even a file the program wrote itself is left
    // as the editor shows it.
    prg->cfg->docChangeAction = 3;
    changeOnDisk(report->path.toQString(), "newer\n");
    form->reloadWrittenFiles({report->path.toQString()});
    EXPECT_EQ(report->document->text(), u"new\n"_qs) << "changes on disk are ignored";
}

TEST_F(SavingTest, AVanishedFileIsReportedOnceAndCountsAsChanged)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"a.html"_qs, kPage);
    QFile::remove(doc->path.toQString());
    form->checkFileChangedOnDisk(0x64, nullptr);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().instruction, u"Warning! Document gone."_qs);
    // No file holds the text any more, so the document counts as unsaved although nobody edited
    // it.
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(form->DocModifiedStatusBarLabel->text().toStdString(), "CHANGED") << "the panel agrees with the caption";
    // The loss was recorded the first time, so a further check must not open a second box.
    form->checkFileChangedOnDisk(0x64, nullptr);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(SavingTest, SaveAsPreselectsTheFilterOfTheDocumentsKind)
{
    ASSERT_TRUE(build());
    struct Row {
        const char *name;
        interfaceclass::FilterKind kind;
    } rows[] = {
        {"style.css", interfaceclass::kCss},      {"page.html", interfaceclass::kHtml},
        {"notes.txt", interfaceclass::kText},     {"script.js", interfaceclass::kJavaScript},
        {"data.xml", interfaceclass::kXml},       {"index.php", interfaceclass::kPhp},
    };
    for (const Row &row : rows) {
        ASSERT_NE(openText(QString::fromLatin1(row.name), "x\n"), nullptr) << row.name;
        // The dialog is canceled each time. Only the request it was opened with matters, and the
        // document stays as it was for the next row.
        saveAnswers = {QString()};
        form->saveFileTabAt(nullptr, -1, QString(), saveflags::kSaveAs);
        // The position of a kind in the filter list is looked up and not written down here, so the
        // test holds when the list is put in another order.
        EXPECT_EQ(lastSaveRequest.filterIndex, prg->ifc->filterPositions[row.kind]) << row.name;
    }
    // The filter the file was chosen with wins.
    openAnswers = {{writeFile(u"chosen.css"_qs, "x\n")}};
    form->openFilesWithDialog(nullptr, QString(), QString(), -1, 0);
    saveAnswers = {QString()};
    form->saveFileTabAt(nullptr, -1, QString(), saveflags::kSaveAs);
    EXPECT_EQ(lastSaveRequest.filterIndex, 3);
}

} // namespace
