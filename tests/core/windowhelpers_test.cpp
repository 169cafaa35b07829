/*
 * Checks a set of window helpers: presetting and widening file dialogs, opening documents and help
 * pages, wording a save error, and finding items in a tree by their text. No browser is started:
 * the fixture puts a recorder in place of the function that opens addresses, and the tests compare
 * what it collected. Message boxes are caught by a responder, and the help site address goes
 * through the registry settings. The recorder and the engine's help callback are global, so they
 * are removed after each test.
 */
#include "core/windows/jyxtdinfo.h"
#include "core/windows/filedialogs.h"
#include "core/windows/desktopdocuments.h"
#include "core/windows/saveerror.h"
#include "core/windows/treelookup.h"
#include "platform/shellopen.h"
#include "support/jyxregistryexw.h"
#include "support/proxysettings.h"
#include "qx_test.h"
#include "event_wait.h"
#include "recording_responder.h"

#include <QFileDialog>
#include <QTreeWidget>

namespace {

// openSucceeds is what the recorder reports back, so a test can play a system that fails to open a
// document.
class WindowHelpersTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        qxtest::QxTest::SetUp();
        qx::platform::setUrlOpenerForTests([this](const QUrl &url) {
            opened.append(url);
            return openSucceeds;
        });
    }
    void TearDown() override
    {
        // The recorder refers to this fixture object and must be gone before the object is.
        qx::platform::setUrlOpenerForTests({});
        setEngineDisplayHelp(nullptr);
        qxtest::QxTest::TearDown();
    }
    QList<QUrl> opened;
    bool openSucceeds = true;
};

TEST_F(WindowHelpersTest, FileDialogFileAndFolder)
{
    const QString folder = tempDir();
    QDir(folder).mkpath(u"sub"_qs);
    struct Case {
        QFileDialog::AcceptMode mode;
        QString path;
        uint32_t options;
        QString file;      // selected file name (empty: none)
        QString directory; // expected folder
    } cases[] = {
        {QFileDialog::AcceptOpen, folder + u"/sub/page.html"_qs, 0, u"page.html"_qs, folder + u"/sub"_qs},
        {QFileDialog::AcceptSave, folder + u"/sub/page.html"_qs, 2, QString(), folder + u"/sub"_qs},
        {QFileDialog::AcceptOpen, folder + u"/a.html;"_qs + folder + u"/sub/b.html"_qs, 1, u"a.html"_qs, folder},
        {QFileDialog::AcceptSave, folder + u"/sub/x.css"_qs, 1, u"x.css"_qs, folder + u"/sub"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        [&] { // a failed ASSERT ends this row only
            QFileDialog dialog;
            // Qt's own dialog can be asked for its folder and selection without being shown,
            // independent of the platform's dialog.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(c.mode);
            setFileDialogFileAndFolder(&dialog, StrStoreW(c.path), c.options);
            EXPECT_EQ(dialog.directory().absolutePath(), c.directory);
            // An empty name marks the row with options 2, where the folder alone is taken from the
            // path; what the dialog has selected is not compared there.
            if (!c.file.isEmpty()) {
                ASSERT_FALSE(dialog.selectedFiles().isEmpty());
                EXPECT_EQ(QFileInfo(dialog.selectedFiles().first()).fileName(), c.file);
            }
        }();
    }
    // A null dialog is accepted and ignored.
    setFileDialogFileAndFolder(nullptr, StrStoreW(u"x"), 0);
}

TEST_F(WindowHelpersTest, FileDialogEmptyPathClearsTheName)
{
    const QString folder = tempDir();
    QFile(folder + u"/kept.html"_qs).open(QIODevice::WriteOnly);
    // One name belongs to an existing file and the other does not; an empty path has to clear
    // both.
    for (const QString &before : {folder + u"/kept.html"_qs, folder + u"/new.html"_qs}) {
        SCOPED_TRACE(before.toStdString());
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        setFileDialogFileAndFolder(&dialog, StrStoreW(before), 0);
        ASSERT_FALSE(dialog.selectedFiles().isEmpty());
        setFileDialogFileAndFolder(&dialog, StrStoreW(), 0);
        // With no name entered, the dialog may still return an entry such as its folder. The check
        // therefore looks for the old file ending instead of expecting an empty list.
        for (const QString &file : dialog.selectedFiles())
            EXPECT_FALSE(file.endsWith(u".html"_qs)) << file.toStdString();
    }
}

// A file dialog widened for its columns stays over its owner, whatever place
// the window system last reported: just after the window manager framed it,
// that can be its place inside the frame, and a size sent with it took the
// dialog to the screen's corner.
TEST_F(WindowHelpersTest, AFileDialogWidenedForItsColumnsStaysOverItsOwner)
{
    const QString folder = tempDir();
    QFile file(folder + u"/page.html"_qs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400); // on the 800 x 600 screen of the tests
    owner.show();
    QFileDialog dialog(&owner, u"Save As"_qs, folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    fitFileDialogColumns(&dialog);
    // Narrow enough that the columns don't fit, so the helper has to widen the dialog once it is
    // shown.
    dialog.resize(200, 300);
    dialog.show();
    // Puts the dialog far from its owner. If the helper built on this place when widening, the
    // centre checks below would fail.
    dialog.move(1, 20);
    const int shown = dialog.width();
    // The widening comes with later events, so the test waits for the width to grow instead of
    // reading it at once.
    ASSERT_TRUE(qxtest::waitUntil([&] { return dialog.width() > shown; }, 10000)) << shown;
    // Two pixels are allowed, since halving odd widths and heights rounds.
    EXPECT_LE(std::abs(dialog.geometry().center().x() - owner.geometry().center().x()), 2);
    EXPECT_LE(std::abs(dialog.geometry().center().y() - owner.geometry().center().y()), 2);
}

TEST_F(WindowHelpersTest, OpenDocumentWithShell)
{
    qxtest::RecordingResponder responder;
    // Blanks around the address are dropped, a plain path becomes a file address with either
    // option value, and the scheme's case does not matter.
    struct Case {
        const char16_t *document;
        uint32_t options;
        QUrl expected;
    } cases[] = {
        {u"  https://example.com/a?b=c  ", 0, QUrl(u"https://example.com/a?b=c"_qs)},
        {u"/tmp/page.html", 1, QUrl(u"file:///tmp/page.html"_qs)},
        {u"FILE:///tmp/x.html", 1, QUrl(u"file:///tmp/x.html"_qs)},
        {u"/tmp/plain.txt", 0, QUrl::fromLocalFile(u"/tmp/plain.txt"_qs)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.document).toStdString());
        [&] { // a failed ASSERT ends this row only
            opened.clear();
            EXPECT_EQ(openDocumentWithShell(nullptr, StrStoreW(c.document), c.options), 1);
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0], c.expected);
        }();
    }
    opened.clear();
    // Nothing but blanks is refused quietly: no attempt to open and no message box.
    EXPECT_EQ(openDocumentWithShell(nullptr, StrStoreW(u"   "), 0), 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(responder.count(), 0);

    openSucceeds = false;
    // The leading blank is there on purpose: the message below quotes the document as it was
    // passed in, blank included.
    EXPECT_EQ(openDocumentWithShell(nullptr, StrStoreW(u" missing.html"), 0), 0);
    ASSERT_EQ(responder.count(), 1);
    const BoxDescription box = responder.last();
    EXPECT_EQ(box.kind, BoxKind::PlainBox);
    EXPECT_EQ(box.title, u"Error: Could Not Open Document"_qs);
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(box.content,
              u"The operating system was unable to open the document \" missing.html\". If this document is a URL "
              "or HTML document, then you may need an installed web browser and/or an active Internet connection "
              "to view it. Otherwise, you may need to tell Windows to associate a program with the file extension "
              "of the document."_qs);
}

// The callback is a plain function pointer and can't carry a test's state, so what it receives is
// collected in a global list. It is cleared before use.
QStringList g_displayed;
int32_t recordDisplay(intptr_t, int32_t what, const char16_t *text, int32_t)
{
    g_displayed.append(QString::number(what) + u' ' + QString::fromUtf16(text));
    return 0;
}

TEST_F(WindowHelpersTest, OnlineHelpAddresses)
{
    openAskAQuestionPage();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toString().endsWith(u"/contactus.php?s=Ask+a+Question&v=17.0400+Pro"_qs))
        << opened[0].toString().toStdString();

    // A negative message number or an empty text opens no page, so the count stays at 1.
    EXPECT_EQ(openOnlineMessageHelp(-1, StrStoreW(u"text")), 0);
    EXPECT_EQ(openOnlineMessageHelp(5, StrStoreW()), 0);
    EXPECT_EQ(opened.size(), 1);
    // Quotes and the ampersand have to be encoded. A bare & would end the h parameter early, and
    // the rest of the text would be read as another one.
    EXPECT_EQ(openOnlineMessageHelp(1234, StrStoreW(u"The \"alt\" attribute & more")), 1);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[1].toString(QUrl::FullyEncoded)
                    .endsWith(u"/help.php?m=1234&h=The+%22alt%22+attribute+%26+more&v=17.0400+Pro"_qs))
        << opened[1].toString(QUrl::FullyEncoded).toStdString();

    g_displayed.clear();
    // With a callback set, the address goes there and no longer to the opener, which is why the
    // list of opened addresses stays at 2.
    setEngineDisplayHelp(&recordDisplay);
    openOnlineMessageHelp(7, StrStoreW(u"x"));
    EXPECT_EQ(opened.size(), 2);
    ASSERT_EQ(g_displayed.size(), 1);
    EXPECT_TRUE(g_displayed[0].startsWith(u"35001 https://"_qs));
    EXPECT_TRUE(g_displayed[0].endsWith(u"/help.php?m=7&h=x&v=17.0400+Pro"_qs));
}

TEST_F(WindowHelpersTest, HelpSiteAddressIsASettingWithTheMakersSiteAsDefault)
{
    const QString key = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Interface"_qs;
    // Nothing has been stored yet, so this is the default.
    EXPECT_EQ(helpSiteAddress(), QString::fromUtf16(kMakerWebSite));
    // http and https addresses are taken, and a missing slash is added at the end so that a page
    // name can be appended directly. The file and javascript addresses and the text that is no
    // address fall back to the default.
    struct Case {
        const char16_t *stored;
        QString base;
    } cases[] = {
        {u"https://help.example.org/docs", u"https://help.example.org/docs/"_qs},
        {u"http://127.0.0.1:8080/", u"http://127.0.0.1:8080/"_qs},
        {u"file:///etc/", QString::fromUtf16(kMakerWebSite)},
        {u"javascript:alert(1)", QString::fromUtf16(kMakerWebSite)},
        {u"not an address", QString::fromUtf16(kMakerWebSite)},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(JyxRegistryExW::writeRegistryString(kHelpSiteAddressValue, c.stored, HKEY_CURRENT_USER, key));
        EXPECT_EQ(helpSiteAddress(), c.base) << QString::fromUtf16(c.stored).toStdString();
    }
    JyxRegistryExW::writeRegistryString(kHelpSiteAddressValue, u"https://help.example.org/", HKEY_CURRENT_USER, key);
    openAskAQuestionPage();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), u"https://help.example.org/contactus.php?s=Ask+a+Question&v=17.0400+Pro"_qs);
}

TEST_F(WindowHelpersTest, SaveErrorMessage)
{
    // The old content shows that the message replaces the text and is not appended to it.
    StrStoreW text(u"old");
    JyxTDInfo info;
    buildSaveErrorMessage(text, StrStoreW(u"/tmp/a.html"), &info, StrStoreW(u"Disk full"));
    EXPECT_EQ(text.toQString(), u"Error saving /tmp/a.html.\n\nMore info: Disk full"_qs);
    ASSERT_TRUE(info.footerText);
    EXPECT_EQ(info.footerText->toQString(),
              u"Check the path, filename, and disk access rights (is the file read-only?, is it in use by another process?)."_qs);
    EXPECT_EQ(info.footerIcon, JyxTDInfo::kFooterInformation);
    // Without a reason, the "More info" part is left out along with its blank line, and a null
    // info means there is no footer to fill.
    buildSaveErrorMessage(text, StrStoreW(u"b"), nullptr, StrStoreW());
    EXPECT_EQ(text.toQString(), u"Error saving b."_qs);
}

TEST_F(WindowHelpersTest, TreeLookups)
{
    QTreeWidget tree;
    EXPECT_EQ(findTreeNodeByText(&tree, StrStoreW(u"x")), nullptr);
    // The tree owns its items, so none is deleted here by hand.
    auto *root = new QTreeWidgetItem(&tree, {u"Root"_qs});
    auto *parent = new QTreeWidgetItem(root, {u"Parent"_qs});
    auto *node = new QTreeWidgetItem(parent, {u"Leaf"_qs});
    auto *second = new QTreeWidgetItem(&tree, {u"leaf"_qs});

    // "Leaf" lies two levels down under the first root and is still found before the top-level
    // "leaf", since a branch is searched to its end before the next one starts.
    EXPECT_EQ(findTreeNodeByText(&tree, StrStoreW(u"LEAF")), node); // depth first, in order
    EXPECT_EQ(findTreeNodeByText(&tree, StrStoreW(u"stra\u00dfe")), nullptr);
    StrStoreW path;
    treeNodePathText(path, node);
    EXPECT_EQ(path.toQString(), u"Root > Parent > Leaf"_qs);
    // A null node empties the path, so the one from the previous call does not linger.
    treeNodePathText(path, nullptr);
    EXPECT_TRUE(path.isEmpty());

    EXPECT_EQ(selectTreeNodeByText(&tree, StrStoreW(u"parent")), parent);
    EXPECT_EQ(tree.currentItem(), parent);
    EXPECT_TRUE(parent->isSelected());
    EXPECT_EQ(selectTreeNodeByText(&tree, StrStoreW(u"none")), nullptr);

    // Deletes the first match, the nested item. The pointer "node" must not be used after this;
    // the next search finds the top-level item.
    EXPECT_TRUE(deleteTreeNodeByText(&tree, StrStoreW(u"leaf")));
    EXPECT_EQ(findTreeNodeByText(&tree, StrStoreW(u"leaf")), second);
    EXPECT_FALSE(deleteTreeNodeByText(&tree, StrStoreW(u"missing")));
}

} // namespace
