// Target list files: the three formats read from small files written here,
// the node form written and read back, the notices, the open and save
// dialogs, and files that are not lists.
#include "batchfixture.h"

#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targetlistfile.h"
#include "documents/web/fileinfoextraclass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace qxtest {
namespace {

using T = BatchWizTargetClass;

// Tests of the list reader and writer on files in a temporary folder. The helpers call
// readTargetListFile and writeTargetListNodeForm directly and so work without file dialogs; the
// later tests go through openTargetListFile and saveTargetListFile, which add the dialogs, the
// error box and the handling of the name. Notices and questions land in m_boxes, file dialogs in
// m_host, and a test queues their answers before the call.
class TargetListFileTest : public BatchTest {
protected:
    // Reads a file into the wizard's list; the reader's result.
    int read(const QString &path)
    {
        // The store is shared by the reads of one test, so it is emptied first; otherwise a
        // failure message would carry the errors of an earlier read too.
        m_errors.clear();
        return readTargetListFile(&list(), StrStoreW(path), nullptr, m_errors);
    }
    int write(const QString &path) { return writeTargetListNodeForm(&list(), StrStoreW(path)); }
    // Indexes follow the list's sorted order, not the order of adding or of the file. There is no
    // range check here, so compare with inarray before relying on an index.
    BatchWizTargetClass *at(int i) { return list().items[i]; }
    QStringList boxTitles() const
    {
        QStringList titles;
        for (const BoxDescription &box : m_boxes.boxes())
            titles << box.title;
        return titles;
    }
    // Joins five fields into one text, so that a single comparison covers them and a failure shows
    // them all. A null limitTo gets a placeholder, which keeps it apart from a limitTo that exists
    // but is empty.
    static QString attrs(const BatchWizTargetClass &t)
    {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(t.targetText.toQString())
            .arg(t.flags)
            .arg(t.depthLimit)
            .arg(t.daysLimit)
            .arg(t.limitTo ? t.limitTo->toQString() : u"<none>"_qs);
    }

    ErrorStoreW m_errors;
};

// The comment attribute, the extension and note elements, futureoption, colour and futurefield are
// unknown to the reader. They are spread over the root, the options, a target and a request, so a
// save has to carry them through at each level.
const QByteArray kNodeList = R"(<?xml version="1.0" encoding="UTF-8"?>
<pyxbatchwizardtargetlist version="8" comment="from a newer writer">
 <extension kind="new" />
 <options htmlreportfilename="/site/report.html" excludestrings="*.bak;tmp*" futureoption="yes" optionflags="65534" />
 <target flags="1069547537" target="/srv/site/b.html" colour="blue"><note>keep me</note></target>
 <target flags="1069547538" target="/srv/site" dayslimit="2.5" fldepthlimit="3" flextensions="htm" errors="4" warnings="1" />
 <target flags="1069547540" target="https://example.com/" fllimitto="https://example.com/">
  <fiec url="https://example.com/" agent="Probe/1" flags="0" futurefield="x" />
 </target>
</pyxbatchwizardtargetlist>
)";

TEST_F(TargetListFileTest, NodeFormIsReadIntoOrderedTargetsAndOptions)
{
    ASSERT_EQ(read(writeFile(u"list.lst"_qs, kNodeList)), 0) << m_errors.getErrorString().toQString().toStdString();
    ASSERT_EQ(list().inarray, 3u);
    EXPECT_TRUE(list().isUnchanged);
    // The file has these targets in the reverse order, so a reader that only appended them would
    // fail here: the list puts the URL first, then the folder, then the file.
    EXPECT_EQ(texts(list()), (QStringList{u"https://example.com/"_qs, u"/srv/site"_qs, u"/srv/site/b.html"_qs}));
    EXPECT_EQ(attrs(*at(1)), u"/srv/site|1069547538|3|2.5|<none>"_qs);
    EXPECT_EQ(at(1)->errors, 4);
    EXPECT_EQ(at(1)->warnings, 1);
    ASSERT_TRUE(at(1)->followExtensions);
    EXPECT_EQ(at(1)->followExtensions->toQString(), u"htm"_qs);
    // An absent attribute leaves the pointer null, which stands for the default; flextensions is
    // present on this target and so has a text object of its own.
    EXPECT_EQ(at(1)->mimeTypes, nullptr);
    EXPECT_EQ(attrs(*at(0)), u"https://example.com/|1069547540|-1|0|https://example.com/"_qs);
    ASSERT_TRUE(at(0)->webRequest);
    EXPECT_EQ(at(0)->webRequest->agentText().toQString(), u"Probe/1"_qs);
    ASSERT_TRUE(currentListOptions());
    EXPECT_EQ(options().reportFile.toQString(), u"/site/report.html"_qs);
    EXPECT_EQ(options().excludeStrings.toQString(), u"*.bak;tmp*"_qs);
    EXPECT_EQ(options().reportScripts.toQString(), u"(default)"_qs);
    EXPECT_EQ(options().optionFlags, 65534u);
    EXPECT_EQ(m_boxes.count(), 0) << "version 8 is current";
}

TEST_F(TargetListFileTest, WhatANewerWriterAddedSurvivesASave)
{
    ASSERT_EQ(read(writeFile(u"list.lst"_qs, kNodeList)), 0);
    // The changed target is the one with the unknown colour and note. The writer therefore has to
    // put the new fldepthlimit into the node it kept from the file; a node built afresh from the
    // fields would lose both.
    at(2)->setIntValue(&list(), 7, T::kIntDepthLimit);
    const QString saved = tempPath(u"saved.lst"_qs);
    ASSERT_EQ(write(saved), 0);
    const QByteArray bytes = readFile(saved);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << bytes.left(60).toStdString();
    const QString text = QString::fromUtf8(bytes);
    for (const char16_t *kept : {u"comment=\"from a newer writer\"", u"<extension kind=\"new\" />", u"futureoption=\"yes\"", u"colour=\"blue\"", u"<note>keep me</note>",
                                 u"futurefield=\"x\"", u"fldepthlimit=\"7\""})
        EXPECT_TRUE(text.contains(QString::fromUtf16(kept))) << QString::fromUtf16(kept).toStdString();
    EXPECT_FALSE(text.contains(u"htmlreportscripts"_qs)) << "the default scripts are not written";
    EXPECT_FALSE(text.contains(u"errors="_qs)) << "counts of a run are not stored";

    ASSERT_EQ(read(saved), 0);
    EXPECT_EQ(list().inarray, 3u);
    EXPECT_EQ(at(2)->depthLimit, 7);
    // This target had 4 errors in the input. The count was not written, so after reading back it
    // is -1, which differs from a run that found 0 errors.
    EXPECT_EQ(at(1)->errors, -1);
    // The node with its unknown parts hangs on the target's list entry, so the note is still there
    // after a second read.
    ASSERT_TRUE(at(2)->listEntry && at(2)->listEntry->savedNode);
    EXPECT_TRUE(at(2)->listEntry->savedNode->findChildTag(u"note", true));
}

TEST_F(TargetListFileTest, WrittenListReadsBackTheSame)
{
    const StrStoreW page(u"/srv/site/page.html");
    const StrStoreW folder(u"C:\\Site\\");
    addTarget(nullptr, &list(), &page, T::kMakeFile);
    BatchWizTargetClass *dir = addTarget(nullptr, &list(), &folder, T::kMakeFolder | T::kMakeWithSubfolders).target;
    // One eighth is exact in binary, so the value passes through text without a rounding
    // difference and can be compared for equality.
    dir->daysLimit = 0.125;
    // A depth of 0 is a value of its own and differs from the default -1; a writer that left out
    // zeros would lose it.
    dir->setIntValue(nullptr, 0, T::kIntDepthLimit);
    auto request = std::make_unique<fileinfoextraclass>();
    request->url.setString(u"https://example.com/login");
    request->setPostData(u"user=a&x=<1>");
    request->setUserName(StrStoreW(u"alice"));
    request->setPassword(StrStoreW(u"S3cret&\"pw"));
    request->flags |= fileinfoextraclass::kSendCredentials;
    BatchWizTargetClass *url = addRequestTarget(nullptr, &list(), std::move(request), 0).target;
    url->setStringValue(u"https://example.com/", T::kSetLimitTo);
    url->flags |= T::kFollowLinks | T::kNeverValidate;
    url->setStringValue(u"Agent \"quoted\" & more", T::kSetAgent);
    options().functionsFile.setString(u"/site/functions.js");
    options().veoFile.setString(u"/site/opts.veo");
    // 65536 needs a seventeenth bit, so flags cut to 16 bits on the way would read back as 0.
    options().optionFlags = 0x10000;

    QStringList before;
    for (uint32_t i = 0; i < list().inarray; ++i)
        before << attrs(*at(int(i)));
    const QString path = tempPath(u"round.lst"_qs);
    ASSERT_EQ(write(path), 0);
    EXPECT_TRUE(list().isUnchanged);
    const QByteArray bytes = readFile(path);
    // The searched part has no character that XML escapes, so a password that was merely escaped
    // and not scrambled would still be found.
    EXPECT_FALSE(bytes.contains("S3cret")) << "passwords are stored scrambled";
    EXPECT_FALSE(bytes.contains("alice"));
    EXPECT_FALSE(bytes.contains("dayslimit=\"0\"")) << bytes.toStdString();
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
        << "a list holding a password is private";

    // Fresh options make sure that the values checked below come from the file. The three old
    // targets are still in the list when the read starts; if it appended instead of replacing, the
    // second snapshot would hold six entries.
    setCurrentListOptions(std::make_unique<batchwizclass2>());
    ASSERT_EQ(read(path), 0) << m_errors.getErrorString().toQString().toStdString();
    QStringList after;
    for (uint32_t i = 0; i < list().inarray; ++i)
        after << attrs(*at(int(i)));
    EXPECT_EQ(after, before);
    BatchWizTargetClass *readUrl = at(0);
    ASSERT_TRUE(readUrl->webRequest);
    EXPECT_EQ(readUrl->webRequest->userName().toQString(), u"alice"_qs);
    EXPECT_EQ(readUrl->webRequest->password().toQString(), u"S3cret&\"pw"_qs);
    EXPECT_EQ(readUrl->webRequest->postData->toQString(), u"user=a&x=<1>"_qs);
    EXPECT_EQ(readUrl->webRequest->agentText().toQString(), u"Agent \"quoted\" & more"_qs);
    EXPECT_EQ(options().functionsFile.toQString(), u"/site/functions.js"_qs);
    EXPECT_EQ(options().veoFile.toQString(), u"/site/opts.veo"_qs);
    EXPECT_EQ(options().optionFlags, 0x10000u);

    // Without credentials the file keeps the usual mode.
    list().removePointerAt(0);
    const QString plain = tempPath(u"plain.lst"_qs);
    ASSERT_EQ(write(plain), 0);
    EXPECT_TRUE(QFileInfo(plain).permissions() & QFile::ReadGroup);
    EXPECT_FALSE(readFile(plain).contains("fldepthlimit=\"-1\""));
}

TEST_F(TargetListFileTest, TaggedTextFormatWithItsNotices)
{
    // VERSION stands twice at the top. The first value, 6, decides, since 9 would bring the
    // new-format notice instead of the old-format one.
    const QByteArray tagged = "<PYXBATCHWIZARDTARGETLIST>\r\n"
                              "VERSION=6\r\n"
                              "VERSION=9\r\n"
                              "<OPTIONS>\r\n"
                              "HTMLREPORTFILENAME=C:\\reports\\r.html\r\n"
                              "HTMLREPORTSCRIPTS=<script></script>\r\n"
                              "EXCLUDEBEGINSTRINGS=C:\\site\\old\r\n"
                              "</OPTIONS>\r\n"
                              "<TARGET>\r\n"
                              "ERRORS=3\r\n"
                              "FLAGS=1069547540\r\n"
                              "TARGET=http://example.com/\r\n"
                              "FLEXTENSIONS=(default)\r\n"
                              "FLEXTNOFOLLOW=\r\n"
                              "FLMIMETYPES=text/html\r\n"
                              "FLDEPTHLIMIT=-7\r\n"
                              "<FIEC>\r\n"
                              "VERSION=2\r\n"
                              "URL=http://example.com/\r\n"
                              "AGENT=Old/1\r\n"
                              "</FIEC>\r\n"
                              "</TARGET>\r\n"
                              "<TARGET>\r\n"
                              "FLAGS=1069547537\r\n"
                              "TARGET=C:\\site\\a.html\r\n"
                              "</TARGET>\r\n"
                              "</PYXBATCHWIZARDTARGETLIST>\r\n";
    ASSERT_EQ(read(writeFile(u"old.lst"_qs, tagged)), 0) << m_errors.getErrorString().toQString().toStdString();
    // Version 6 is below the current 8, which gives the first box; the EXCLUDEBEGINSTRINGS option
    // in a list of that age gives the second.
    EXPECT_EQ(boxTitles(), (QStringList{u"PYX Quillox: Old Format Target List"_qs,
                                        u"PYX Quillox: Important Option Change"_qs}));
    ASSERT_EQ(list().inarray, 2u);
    BatchWizTargetClass *url = at(0);
    EXPECT_EQ(url->errors, 3);
    // The file says -7, which is brought up to -1, the same depth as for a target without the
    // line.
    EXPECT_EQ(url->depthLimit, -1);
    // The text (default) turns into a null pointer, the same state as a missing entry, whereas
    // FLEXTNOFOLLOW with nothing after its equals sign makes an empty text object. The two must
    // not be merged.
    EXPECT_EQ(url->followExtensions, nullptr);
    ASSERT_TRUE(url->noFollowExtensions);
    EXPECT_TRUE(url->noFollowExtensions->isEmpty()) << "an empty text is kept, not the default";
    EXPECT_EQ(url->mimeTypes->toQString(), u"text/html"_qs);
    ASSERT_TRUE(url->webRequest);
    EXPECT_EQ(url->webRequest->agentText().toQString(), u"Old/1"_qs);
    EXPECT_EQ(options().reportFile.toQString(), u"C:\\reports\\r.html"_qs);
    EXPECT_EQ(options().reportScripts.toQString(), u"(default)"_qs);
}

TEST_F(TargetListFileTest, VersionNotices)
{
    // The current version is 8: a list of version 9 gets the new-format box, and 7, 5 and 3 get
    // the old-format one. The option box needs a begin-strings option and a low enough version as
    // well: with the same CIBEGINSTRINGS line, 5 brings it and 7 does not. Version 3 here has no
    // such option and gets one box; a list without a version gets none.
    struct Row {
        const char *file;
        QStringList titles;
    } rows[] = {
        {"<PYXBATCHWIZARDTARGETLIST>\nVERSION=9\n</PYXBATCHWIZARDTARGETLIST>\n",
         {u"PYX Quillox: New Format Target List"_qs}},
        {"<PYXBATCHWIZARDTARGETLIST>\nVERSION=7\n<OPTIONS>\nCIBEGINSTRINGS=x\n</OPTIONS>\n"
         "</PYXBATCHWIZARDTARGETLIST>\n",
         {u"PYX Quillox: Old Format Target List"_qs}},
        {"<PYXBATCHWIZARDTARGETLIST>\nVERSION=5\n<OPTIONS>\nCIBEGINSTRINGS=x\n</OPTIONS>\n"
         "</PYXBATCHWIZARDTARGETLIST>\n",
         {u"PYX Quillox: Old Format Target List"_qs, u"PYX Quillox: Important Option Change"_qs}},
        {"<?xml version=\"1.0\"?>\n<pyxbatchwizardtargetlist version=\"3\"/>\n",
         {u"PYX Quillox: Old Format Target List"_qs}},
        {"<?xml version=\"1.0\"?>\n<pyxbatchwizardtargetlist/>\n", {}},
    };
    for (const Row &r : rows) {
        m_boxes.clear();
        // A notice is not a failure: the result stays 0 even for a list newer than the current
        // version.
        EXPECT_EQ(read(writeFile(u"v.lst"_qs, r.file)), 0) << r.file;
        EXPECT_EQ(boxTitles(), r.titles) << r.file;
    }
}

TEST_F(TargetListFileTest, PlainFormatDropsRepeatsAndBlankLines)
{
    // Keywords match in either case and may have a space before the colon. An unknown keyword with
    // a colon, such as Note, is skipped, while a line without a colon is an error, as the damaged
    // files below show. Of the six lines the blank one, the note and the repeated file drop out,
    // which leaves three targets.
    const QByteArray plain = "File: C:\\site\\a.html\n"
                             "\n"
                             "dir : C:\\site\\\n"
                             "URL : http://example.com/x\n"
                             "Note: something else\n"
                             "File: C:\\site\\a.html\n";
    ASSERT_EQ(read(writeFile(u"plain.lst"_qs, plain)), 0);
    EXPECT_EQ(texts(list()), (QStringList{u"http://example.com/x"_qs, u"C:\\site\\"_qs, u"C:\\site\\a.html"_qs}));
    EXPECT_EQ(boxTitles(), QStringList{u"PYX Quillox: Old Format"_qs});
    EXPECT_EQ(m_boxes.last().footer,
              u"If the target list is saved, then it will automatically be saved in the current format and may not "
              u"be readable by older versions of the Batch Wizard."_qs);
    EXPECT_TRUE(at(1)->flags & T::kKindFolder);
}

// Files that are not lists, or not whole ones: each gives an error and the
// window's list, options and file name stay as they were.
TEST_F(TargetListFileTest, DamagedFilesLeaveTheListAsItWas)
{
    // The state that has to survive is one target, one option and a list marked as changed. The
    // mark is set to false by hand, because an open that wrongly counted as a fresh load would
    // turn it to true.
    const StrStoreW kept(u"/srv/kept.html");
    addTarget(nullptr, &list(), &kept, T::kMakeFile);
    options().reportFile.setString(u"/kept/report.html");
    list().isUnchanged = false;
    // The address is kept, not a copy: finding the same address later shows that the options
    // object was not swapped, and the report file checked at the end shows that it was not
    // overwritten either.
    const batchwizclass2 *keptOptions = currentListOptions();

    // Five thousand elements are opened and none is closed. The reader has to come back with an
    // error code instead of running out of stack on the nesting.
    QByteArray deep = "<?xml version=\"1.0\"?>\n<pyxbatchwizardtargetlist version=\"8\">";
    for (int i = 0; i < 5000; ++i)
        deep += "<target>";
    QByteArray binary(4096, '\0');
    // 37 is odd, so each run of 256 indexes gives each byte value once: 0, 37, 74 and so on,
    // wrapping to 3 at i = 7. The data is the same each time and contains zero bytes.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 37) & 0xFF);
    const QString huge = tempPath(u"huge.lst"_qs);
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 30)); // sparse: no gigabyte is written
    }
    // The code tells how far the reader got: kListCannotRead when the content is refused as a
    // whole, kListUnknownFormat when no format fits, and the others inside a recognised format. An
    // empty file can be read and so counts as unknown, not unreadable. In the open request row the
    // target's end line comes while the request is still open, and the error names the request.
    struct Row {
        const char *name;
        QString path;
        int code;
    } rows[] = {
        {"truncated", writeFile(u"cut.lst"_qs, kNodeList.left(kNodeList.size() / 2)), kListBadNodeForm},
        {"no root", writeFile(u"noroot.lst"_qs, "<?xml version=\"1.0\"?>\n<other/>\n"), kListBadNodeForm},
        {"deep", writeFile(u"deep.lst"_qs, deep), kListBadNodeForm},
        {"binary", writeFile(u"binary.lst"_qs, binary), kListCannotRead},
        {"huge", huge, kListCannotRead},
        {"missing", tempPath(u"missing.lst"_qs), kListCannotRead},
        {"folder", tempDir(), kListCannotRead},
        {"empty", writeFile(u"empty.lst"_qs, ""), kListUnknownFormat},
        {"prose", writeFile(u"prose.lst"_qs, "Dear reader,\nthis is a letter.\n"), kListUnknownFormat},
        {"unended", writeFile(u"unended.lst"_qs, "<PYXBATCHWIZARDTARGETLIST>\nVERSION=8\n"), kListNoEndLine},
        {"open target", writeFile(u"opent.lst"_qs, "<PYXBATCHWIZARDTARGETLIST>\n<TARGET>\nTARGET=x\n"),
         kListUnclosedBlock},
        {"open options", writeFile(u"openo.lst"_qs, "<PYXBATCHWIZARDTARGETLIST>\n<OPTIONS>\n"), kListUnclosedBlock},
        {"open request",
         writeFile(u"openr.lst"_qs, "<PYXBATCHWIZARDTARGETLIST>\n<TARGET>\n<FIEC>\nURL=x\n</TARGET>\n"),
         kListBadRequest},
        {"plain without colon", writeFile(u"notes.lst"_qs, "File: C:\\a.html\nNotes\n"), kListBadPlainLine},
    };
    for (const Row &r : rows) {
        m_boxes.clear();
        StrStoreW name(r.path);
        EXPECT_EQ(openTargetListFile(&list(), name, nullptr, 0), r.code) << r.name;
        EXPECT_EQ(name.toQString(), r.path) << r.name;
        EXPECT_EQ(texts(list()), QStringList{u"/srv/kept.html"_qs}) << r.name;
        EXPECT_FALSE(list().isUnchanged) << r.name;
        EXPECT_EQ(currentListOptions(), keptOptions) << r.name;
        // This check is fatal because last() needs at least one box. More than one is accepted,
        // since only the last has to be the error.
        ASSERT_GE(m_boxes.count(), 1) << r.name;
        const BoxDescription box = m_boxes.last();
        EXPECT_EQ(box.title, u"PYX Quillox: Cannot Open Target List"_qs) << r.name;
        EXPECT_TRUE(box.content.contains(u" Error(s): "_qs)) << r.name << ": " << box.content.toStdString();
    }
    EXPECT_EQ(options().reportFile.toQString(), u"/kept/report.html"_qs);
}

TEST_F(TargetListFileTest, OpeningAsksForAFileWhenTold)
{
    const QString path = writeFile(u"chosen.lst"_qs, kNodeList);
    prg->batch->lastOpenDirectory.setString(u"/lists");
    StrStoreW name;
    // The name is empty, so the flag brings up the dialog. No chosen file is queued yet, which
    // counts as Cancel.
    EXPECT_EQ(openTargetListFile(&list(), name, nullptr, kListAskWhenUnnamed), kListDialogCancelled);
    ASSERT_EQ(m_host.requests.size(), 1);
    EXPECT_EQ(m_host.requests[0].title, u"Select Target List to Open"_qs);
    EXPECT_EQ(m_host.requests[0].filter, u"PYX Batch Wizard Target List (*.lst)|*.lst|All Files (*.*)|*.*"_qs);
    EXPECT_EQ(m_host.requests[0].folder, u"/lists"_qs);

    // The chosen name has no extension, so .lst is added before the file is looked for. The
    // missing file is reported in a box, and the call then ends as cancelled, not with
    // kListCannotRead.
    m_host.chosenFiles << tempPath(u"absent"_qs);
    EXPECT_EQ(openTargetListFile(&list(), name, nullptr, kListAskWhenUnnamed), kListDialogCancelled);
    EXPECT_EQ(m_boxes.last().content, u"Cannot open the file \""_qs + tempPath(u"absent.lst"_qs)
                                          + u"\".\n\nThe file may not exist."_qs);

    m_host.chosenFiles << path.chopped(4); // the extension is added
    // On success the full path, extension included, is written back to name, and its folder is
    // remembered in lastOpenDirectory, from which the next dialog starts.
    EXPECT_EQ(openTargetListFile(&list(), name, nullptr, kListAlwaysAsk), 0);
    EXPECT_EQ(name.toQString(), path);
    EXPECT_EQ(prg->batch->lastOpenDirectory.toQString(), tempDir());
    EXPECT_EQ(list().inarray, 3u);
}

TEST_F(TargetListFileTest, SavingAsksBeforeOverwritingAnotherFile)
{
    const StrStoreW page(u"/srv/page.html");
    addTarget(nullptr, &list(), &page, T::kMakeFile);
    const QString own = tempPath(u"own.lst"_qs);
    StrStoreW name(own);
    ASSERT_EQ(saveTargetListFile(&list(), name, kListAskWhenUnnamed | kListNodeForm), 0);
    EXPECT_TRUE(m_host.requests.isEmpty());
    EXPECT_EQ(m_host.transfers, QList<uint32_t>{2u}) << "the window's option fields are taken first";

    m_host.chosenFiles << own;
    EXPECT_EQ(saveTargetListFile(&list(), name, kListAlwaysAsk | kListNodeForm), 0);
    EXPECT_EQ(m_boxes.count(), 0) << "saving under its own name asks nothing";

    const QString other = writeFile(u"other.lst"_qs, "precious");
    m_host.chosenFiles << other;
    // The answer is queued before the call, because the question is asked and answered inside it.
    // No must leave both the other file's content and name untouched, so that a later save without
    // a dialog still goes to own.lst.
    m_boxes.script(JyxID::kNo);
    EXPECT_EQ(saveTargetListFile(&list(), name, kListAlwaysAsk | kListNodeForm), kListDialogCancelled);
    EXPECT_EQ(m_boxes.last().content, u"File \""_qs + other + u"\" already exists. Overwrite?"_qs);
    EXPECT_EQ(readFile(other), QByteArray("precious"));
    EXPECT_EQ(name.toQString(), own);

    m_host.chosenFiles << other;
    m_boxes.script(JyxID::kYes);
    EXPECT_EQ(saveTargetListFile(&list(), name, kListAlwaysAsk | kListNodeForm), 0);
    EXPECT_EQ(name.toQString(), other);
    EXPECT_TRUE(readFile(other).contains("/srv/page.html"));

    // Without an asking flag a missing name has an error code of its own. With the flag the dialog
    // comes up and, as no file is queued, the save counts as cancelled.
    StrStoreW unnamed;
    EXPECT_EQ(saveTargetListFile(&list(), unnamed, kListNodeForm), kListNoFileName);
    EXPECT_EQ(saveTargetListFile(&list(), unnamed, kListAskWhenUnnamed), kListDialogCancelled);

    // A file that cannot be written leaves the list unsaved.
    list().isUnchanged = false;
    // A folder cannot be opened for writing even by a user with full rights, so this fails
    // wherever the test runs, which a read-only file would not.
    StrStoreW folder(tempDir());
    EXPECT_EQ(saveTargetListFile(&list(), folder, kListNodeForm), kListCannotWrite);
    EXPECT_FALSE(list().isUnchanged);
}

} // namespace
} // namespace qxtest
