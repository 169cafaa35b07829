/*
 * Fills in file dialogs, sends documents and help addresses to the desktop or the engine, words
 * save errors and looks up tree items. The help pages put an address together and pass it to
 * openAddress, which calls the function in g_displayHelp or, when that is null,
 * openDocumentWithShell. Deleting and selecting a tree item both go through findTreeNodeByText, so
 * they agree on which item a text means. g_displayHelp is the one state kept between calls;
 * setEngineDisplayHelp(nullptr) has to come before the engine's function goes away.
 */
#include "core/windowhelpers.h"

#include "core/jyxtaskdialog.h"
#include "core/jyxtdinfo.h"
#include "core/productinfo.h"
#include "platform/shellopen.h"
#include "support/proxysettings.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QTreeWidget>

#include <atomic>

namespace {

// QFileDialog::selectFile ignores an empty name, so the name box of Qt's own
// dialog and the file chosen in its views are cleared directly.
void clearFileName(QFileDialog *dialog)
{
    // findChild gives null when the dialog has no such child, as with a native dialog; the step is
    // then skipped.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    for (const char *view : {"listView", "treeView"})
        if (auto *files = dialog->findChild<QAbstractItemView *>(QLatin1String(view)))
            files->clearSelection();
}

constexpr const char16_t *kFileUrlPrefix = u"file://";
constexpr const char16_t *kOpenFailedStart = u"The operating system was unable to open the document \"";
constexpr const char16_t *kOpenFailedEnd =
    u"\". If this document is a URL or HTML document, then you may need an installed web browser and/or an "
    u"active Internet connection to view it. Otherwise, you may need to tell Windows to associate a program "
    u"with the file extension of the document.";
constexpr const char16_t *kOpenFailedTitle = u"Error: Could Not Open Document";

constexpr const char16_t *kContactPage = u"contact/";
constexpr const char16_t *kMessageHelpPage = u"messagehelp/";
constexpr const char16_t *kAskQuery = u"?s=Ask+a+Question&v=";
constexpr const char16_t *kMessageQuery = u"?m=";
constexpr const char16_t *kTextQuery = u"&h=";
constexpr const char16_t *kVersionQuery = u"&v=";
constexpr int32_t kDisplayAddress = 35001;

constexpr const char16_t *kSaveErrorStart = u"Error saving ";
constexpr const char16_t *kSaveErrorMore = u"\n\nMore info: ";
constexpr const char16_t *kSaveErrorFooter =
    u"Check the path, filename, and disk access rights (is the file read-only?, is it in use by another process?).";

constexpr const char16_t *kPathSeparator = u" > ";

std::atomic<EngineDisplayHelpW> g_displayHelp{nullptr};

void appendUrlEncoded(StrStoreW &target, const char16_t *text)
{
    StrStoreW encoded;
    encoded.setUrlEncoded(text, 0);
    target.append(encoded);
}

// "&v=" part: the version and edition, URL-encoded.
void appendVersionQuery(StrStoreW &address)
{
    StrStoreW version(productinfo::kVersionText);
    version.append(productinfo::kEditionWord);
    appendUrlEncoded(address, version.getString());
}

// Through the engine when it is bound, else with the desktop.
void openAddress(const StrStoreW &address)
{
    // The pointer is loaded once into a local, so an unbinding between the test and the call
    // cannot turn it into null.
    if (EngineDisplayHelpW displayHelp = g_displayHelp.load()) {
        displayHelp(0, kDisplayAddress, address.getString(), 0);
        return;
    }
    openDocumentWithShell(nullptr, address, 0);
}

// Index of the last "/", "\" or ":" in text, -1 when none.
qsizetype lastSeparator(QStringView text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i] == u'/' || text[i] == u'\\' || text[i] == u':')
            return i;
    return -1;
}

// Every item in the tree's order (depth first, parents before children).
template <class F>
QTreeWidgetItem *findItem(QTreeWidgetItem *item, const F &match)
{
    // The item is tested before its children and the first match ends the search, so a parent wins
    // over an equal descendant.
    if (match(item))
        return item;
    for (int k = 0; k < item->childCount(); ++k)
        if (QTreeWidgetItem *found = findItem(item->child(k), match))
            return found;
    return nullptr;
}

} // namespace

void setFileDialogFileAndFolder(QFileDialog *dialog, const StrStoreW &path, uint32_t options)
{
    if (!dialog)
        return;
    QString text = path.toQString();
    // Only an open dialog takes a list: "a.xml;b.xml" gives "a.xml". In a save dialog the ";"
    // stays part of the name.
    if (dialog->acceptMode() == QFileDialog::AcceptOpen && (options & kFileDialogFirstOfList))
        text = text.section(u';', 0, 0);
    if (text.isEmpty()) {
        clearFileName(dialog);
        dialog->setDirectory(QString());
        return;
    }
    const qsizetype cut = lastSeparator(text);
    // Without a separator cut is -1, so mid(0) passes the whole text.
    if (!(options & kFileDialogFolderOnly))
        dialog->selectFile(text.mid(cut + 1));
    if (cut < 0)
        return; // a bare file name names no folder
    StrStoreW folder(text);
    // For "/home/a.xml" cut is 5 and the last part is removed at "/". For "C:a.xml" cut is 1 and
    // the folder is left(2), "C:". For "/a.xml" nothing remains in front of the separator, so
    // left(1) gives "/".
    if (text[cut] != u':')
        folder.removeLastPathPart(text[cut] == u'/' ? StrStoreW::kPathSlash : StrStoreW::kPathBackslash);
    // A drive ("C:") or the root keeps its separator.
    const QString directory = text[cut] == u':' || folder.isEmpty() ? text.left(cut + 1) : folder.toQString();
    dialog->setDirectory(directory);
}

int32_t openDocumentWithShell(QWidget *owner, const StrStoreW &document, uint32_t options)
{
    (void)owner; // the desktop opens documents in their own windows
    StrStoreW target(document);
    target.trim();
    // Blank text counts as empty and ends here without a message box.
    if (target.isEmpty())
        return 0;
    if ((options & kOpenAsFileUrl) && !target.toQStringView().startsWith(QStringView(kFileUrlPrefix), Qt::CaseInsensitive))
        target.prepend(kFileUrlPrefix);
    if (qx::platform::openDocument(target.toQString()))
        return 1;
    StrStoreW message(kOpenFailedStart);
    // The box quotes the text as the caller gave it, not the trimmed or prefixed target.
    message.append(document);
    message.append(kOpenFailedEnd);
    jyxMessageBoxW(nullptr, message.getString(), kOpenFailedTitle, JyxMB::kIconError | JyxMB::kSetForeground);
    return 0;
}

void openAskAQuestionPage()
{
    StrStoreW address(kMakerWebSite);
    address.append(kContactPage);
    address.append(kAskQuery);
    appendVersionQuery(address);
    openAddress(address);
}

int32_t openOnlineMessageHelp(int32_t messageNumber, const StrStoreW &messageText)
{
    if (messageNumber < 0 || messageText.isEmpty())
        return 0;
    StrStoreW address(kMakerWebSite);
    address.append(kMessageHelpPage);
    address.append(kMessageQuery);
    address.append(StrStoreW(messageNumber));
    address.append(kTextQuery);
    // The text may hold characters that have a meaning in a query, so it is encoded; the number
    // cannot, as negative ones were refused above.
    appendUrlEncoded(address, messageText.getString());
    address.append(kVersionQuery);
    appendVersionQuery(address);
    openAddress(address);
    return 1;
}

void setEngineDisplayHelp(EngineDisplayHelpW displayHelp) { g_displayHelp.store(displayHelp); }

void buildSaveErrorMessage(StrStoreW &text, const StrStoreW &fileName, JyxTDInfo *description,
                           const StrStoreW &reason)
{
    // setString replaces what text held, so text must not be the same object as fileName or
    // reason.
    text.setString(kSaveErrorStart);
    text.append(fileName);
    text.append(u'.');
    if (!reason.isEmpty()) {
        text.append(kSaveErrorMore);
        text.append(reason);
    }
    if (description)
        description->setFooterInformation(kSaveErrorFooter, 0);
}

QTreeWidgetItem *findTreeNodeByText(const QTreeWidget *tree, const StrStoreW &text)
{
    if (!tree)
        return nullptr;
    // Both sides are upper-cased, the wanted text just once for the whole search. Only column 0 is
    // compared.
    const QString wanted = text.toQString().toUpper();
    const auto match = [&](const QTreeWidgetItem *item) { return item->text(0).toUpper() == wanted; };
    for (int k = 0; k < tree->topLevelItemCount(); ++k)
        if (QTreeWidgetItem *found = findItem(tree->topLevelItem(k), match))
            return found;
    return nullptr;
}

bool deleteTreeNodeByText(QTreeWidget *tree, const StrStoreW &text)
{
    QTreeWidgetItem *item = findTreeNodeByText(tree, text);
    // The item's children are deleted with it; deleting null does nothing.
    delete item; // removes it from its tree
    return item != nullptr;
}

QTreeWidgetItem *selectTreeNodeByText(QTreeWidget *tree, const StrStoreW &text)
{
    QTreeWidgetItem *item = findTreeNodeByText(tree, text);
    // A null tree gives a null item, so tree is not touched in that case.
    if (item) {
        tree->scrollToItem(item);
        tree->setCurrentItem(item);
    }
    return item;
}

void treeNodePathText(StrStoreW &text, const QTreeWidgetItem *node)
{
    QString path;
    // Walks from the node up to the root, putting each text in front. For c under b under a the
    // path grows from " > c" to " > b > c" to "a > b > c"; the root has no parent and so gets no
    // separator.
    for (const QTreeWidgetItem *item = node; item; item = item->parent())
        path.prepend(item->parent() ? QString::fromUtf16(kPathSeparator) + item->text(0) : item->text(0));
    text.setQString(path);
}
