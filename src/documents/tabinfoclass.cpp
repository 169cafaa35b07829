/*
 * Keeps every tab bar that shows one document list in step: adding, removing, replacing or
 * renaming a document is carried to the bar of each list entry whose ownerKey is that list. A
 * tab's data holds its document pointer, name and mark, and captions are rebuilt from it, so the
 * data has to be written before the captions are worked out. Tabs that share a name on one bar get
 * their place in brackets. While tabs and documents are out of step, removal silences the bar's
 * signals and clears the main window's readiness flags. A table of element names and its
 * case-blind search stand at the end.
 */
#include "documents/tabinfoclass.h"

#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "support/jyxexception.h"

#include <QSet>
#include <QTabBar>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <vector>

namespace {

struct TabTexts {
    QString caption;
    QString hint;
    QString name; // the caption without the modified mark
};

// Callers read the texts once, before their loop over the bars, so each bar gets the same ones.
TabTexts tabTexts(fileinfoclass *doc)
{
    return {doc->getString(0x10).toQString(), doc->getString(0xA).toQString(), doc->getString(0x110).toQString()};
}

// Where a document is, to tell it from others of its name: the folder's
// name of a file, the host of a page from the web; whole, the folder's path
// or the address up to its last part. Empty for a document that is nowhere.
QString placeOf(fileinfoclass *doc, bool whole)
{
    if (!doc || (!doc->hasDiskFile && !doc->isFromWeb()))
        return QString();
    const QString where = doc->getString(0xA).toQString();
    const QUrl url(where);
    // QUrl::port() is -1 when the address names no port, so only a written port is shown: port
    // 8080 on localhost gives "localhost:8080".
    if (!doc->hasDiskFile && !whole && !url.host().isEmpty())
        return url.port() < 0 ? url.host() : url.host() + u':' + QString::number(url.port());
    // With "/home/site/en/index.htm" the folder is "/home/site/en", and its short form is "en".
    // Text without a slash gives an empty folder, because max turns the -1 of lastIndexOf into 0.
    const QString folder = where.left(std::max<qsizetype>(where.lastIndexOf(u'/'), 0));
    return whole ? folder : folder.mid(folder.lastIndexOf(u'/') + 1);
}

// Tabs of one name show the places of their documents after it, the
// folders' names or hosts, or their whole folders where those are alike; a
// name left alone shows as it is.
void showSameNamesApart(QTabBar *bar, const QString &name)
{
    // Matched by the name in the tab's data, not by the tab's text, which may already carry a
    // place or a mark.
    QList<int> same;
    for (int i = 0; i < bar->count(); ++i) {
        if (tabItemData(bar, i).name == name)
            same.append(i);
    }
    QStringList places;
    // Short places are tried first. "/a/en/x.htm" and "/b/en/x.htm" both give "en", one distinct
    // value for two tabs, so the second pass takes "/a/en" and "/b/en". If those are alike too,
    // they are shown all the same. A lone tab has a single empty place, which ends the loop at
    // once and leaves the bare name.
    for (const bool whole : {false, true}) {
        places.clear();
        for (int i : same)
            places.append(same.size() > 1 ? placeOf(tabItemData(bar, i).doc, whole) : QString());
        if (QSet<QString>(places.begin(), places.end()).size() == places.size())
            break;
    }
    for (qsizetype k = 0; k < same.size(); ++k) {
        const TabItemData data = tabItemData(bar, same[k]);
        // The mark stays last: name "x.htm", place "en" and mark "*" give "x.htm [en]*".
        const QString text = places[k].isEmpty() ? data.name + data.mark
                                                 : data.name + u" ["_qs + places[k] + u']' + data.mark;
        // Setting a tab's text lays out the whole bar again, even the same text.
        if (bar->tabText(same[k]) != text)
            bar->setTabText(same[k], text);
    }
}

void writeTab(QTabBar *bar, int index, fileinfoclass *doc, const TabTexts &texts)
{
    // Has to be read before setTabData replaces it: after a rename, the tabs left under the old
    // name may no longer need their places. A tab just added has no data yet and gives an empty
    // name.
    const QString formerName = tabItemData(bar, index).name;
    TabItemData data;
    data.doc = doc;
    data.color = doc->getTabColor();
    data.imageIndex = doc->isModified() ? TabItemData::kModifiedImage : -1;
    data.name = texts.name;
    // What follows the name in the caption is the mark: "x.htm *" with the name "x.htm" leaves "
    // *". A caption that does not begin with the name gives no mark.
    data.mark = texts.caption.startsWith(texts.name) ? texts.caption.mid(texts.name.size()) : QString();
    bar->setTabToolTip(index, texts.hint);
    // Must come before showSameNamesApart, which finds this tab and builds its text through the
    // data.
    bar->setTabData(index, QVariant::fromValue(data));
    showSameNamesApart(bar, texts.name);
    if (!formerName.isEmpty() && formerName != texts.name)
        showSameNamesApart(bar, formerName);
}

// Runs f with the main window's tab readiness flags cleared, restoring them.
class TabChangeGuard {
public:
    // Keeps the values found instead of assuming true, so flags that were already cleared stay
    // cleared afterwards.
    TabChangeGuard()
        : m_change(documentsPort().tabChangeReady()), m_selection(documentsPort().tabSelectionReady())
    {
        documentsPort().setTabChangeReady(false);
        documentsPort().setTabSelectionReady(false);
    }
    ~TabChangeGuard()
    {
        documentsPort().setTabChangeReady(m_change);
        documentsPort().setTabSelectionReady(m_selection);
    }
    // Gives back the selection flag early, while the change flag stays cleared until the guard
    // ends. The destructor then sets the same selection value once more.
    void restoreSelection() { documentsPort().setTabSelectionReady(m_selection); }

private:
    bool m_change;
    bool m_selection;
};

// Neither order nor case matters here, since findAutoEndTagName goes through the entries one by
// one and ignores case.
constexpr const char16_t *kAutoEndTagNames[] = {
    u"a",        u"abbr",     u"acronym",  u"address",  u"applet",   u"article",  u"aside",    u"audio",
    u"b",        u"bdo",      u"big",      u"blink",    u"blockquote", u"body",   u"button",   u"canvas",
    u"caption",  u"center",   u"cite",     u"code",     u"colgroup", u"datalist", u"dd",       u"del",
    u"details",  u"dfn",      u"dir",      u"div",      u"dl",       u"dt",       u"em",       u"embed",
    u"fieldset", u"figure",   u"font",     u"footer",   u"form",     u"frameset", u"h1",       u"h2",
    u"h3",       u"h4",       u"h5",       u"h6",       u"head",     u"header",   u"hgroup",   u"html",
    u"i",        u"iframe",   u"ilayer",   u"ins",      u"kbd",      u"label",    u"layer",    u"legend",
    u"li",       u"map",      u"mark",     u"marquee",  u"menu",     u"meter",    u"nav",      u"nobr",
    u"noembed",  u"noframes", u"nolayer",  u"noscript", u"object",   u"ol",       u"optgroup", u"option",
    u"output",   u"p",        u"pre",      u"progress", u"q",        u"rb",       u"rbc",      u"rp",
    u"rt",       u"rtc",      u"ruby",     u"s",        u"samp",     u"script",   u"section",  u"select",
    u"small",    u"span",     u"strike",   u"strong",   u"style",    u"sub",      u"sup",      u"table",
    u"tbody",    u"td",       u"textarea", u"tfoot",    u"th",       u"thead",    u"time",     u"title",
    u"tr",       u"tt",       u"u",        u"ul",       u"var",      u"video",    u"xmp",
};

} // namespace

TabInfoList &tabInfoList()
{
    static TabInfoList list;
    return list;
}

// A null bar, an index out of range or a tab without such data gives the default item, with a null
// document and an empty name, so callers can read the result without checking the index first.
TabItemData tabItemData(QTabBar *tabControl, int index)
{
    if (!tabControl || index < 0 || index >= tabControl->count())
        return {};
    return tabControl->tabData(index).value<TabItemData>();
}

fileinfoclass *tabDocument(QTabBar *tabControl, int index)
{
    return tabItemData(tabControl, index).doc;
}

// The bar's property holds a plain pointer to this object, which is why the destructor has to
// clear it if the bar is still there.
tabinfoclass::tabinfoclass(QTabBar *control, QWidget *panelWidget) : tabControl(control), panel(panelWidget)
{
    if (tabControl)
        tabControl->setProperty(kTagProperty, QVariant::fromValue(static_cast<void *>(this)));
}

tabinfoclass::~tabinfoclass()
{
    if (tabControl)
        tabControl->setProperty(kTagProperty, QVariant());
}

void tabinfoclass::attachView(QsciScintilla *view, OpenDocumentList *key, TabInfoList &list)
{
    editView = view;
    if (view)
        view->setProperty("qx_tabcontrol", QVariant::fromValue(static_cast<QObject *>(tabControl)));
    // Set before the object joins the list, because the static methods pick their entries by
    // comparing ownerKey.
    ownerKey = key;
    list.appendPointer(this);
}

// A document can have several views, so this asks whether the view here is among them.
bool tabinfoclass::ShowsFileInfo(const fileinfoclass *doc) const
{
    if (!editView || !doc || !doc->document)
        return false;
    return doc->document->views().contains(editView);
}

// Returns 0 when done, -2 for a null argument, 3 when a matching entry has lost its bar and 5 when
// the bar takes no tab. The last two end the loop, and bars handled earlier keep their new tab.
int tabinfoclass::AddNewTabNew(TabInfoList *list, OpenDocumentList *key, fileinfoclass *doc)
{
    if (!list || !key || !doc)
        return -2;
    const TabTexts texts = tabTexts(doc);
    std::vector<QTabBar *> selectionDue;
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        tabinfoclass *info = list->items[i];
        if (!info || info->ownerKey != key)
            continue;
        if (!info->tabControl)
            return 3;
        QTabBar *bar = info->tabControl;
        // The current index is -1 on an empty bar; only such a bar selects the new tab by itself
        // and needs the late notice below.
        const bool hadActive = bar->currentIndex() >= 0;
        // The data goes in before anyone hears of the new tab.
        const bool blocked = bar->blockSignals(true);
        const int index = bar->addTab(texts.caption);
        if (index >= 0)
            writeTab(bar, index, doc, texts);
        bar->blockSignals(blocked);
        if (index < 0)
            return 5;
        if (!hadActive)
            selectionDue.push_back(bar);
    }
    // A tab bar makes its first tab current by itself, silently here: tell
    // the listeners now that the tab is complete.
    for (QTabBar *bar : selectionDue) {
        const int last = bar->count() - 1;
        // When the tab is already current, setCurrentIndex would change nothing and send no
        // signal, so the signal is sent by hand.
        if (bar->currentIndex() != last)
            bar->setCurrentIndex(last);
        else
            emit bar->currentChanged(last);
    }
    return 0;
}

// Bit 1 of options also takes the document out of the list and deletes it; bit 2 leaves out
// selecting a neighbouring tab; bits 4 and 0x1000 only shape the options passed to that selection.
void tabinfoclass::DeleteTab(TabInfoList *list, fileinfoclass *doc, OpenDocumentList *key, uint32_t options)
{
    if (!list || !doc || !key)
        throw JyxException(std::u16string_view(kDeleteTabNullText));
    struct Pending {
        QTabBar *bar;
        int index;
    };
    // Selection waits until all the bars have dropped the document, so no handler runs while
    // another bar of the list still shows it.
    std::vector<Pending> pending;
    {
        TabChangeGuard guard;
        for (uint32_t i = 0; i < list->logicalLength(); ++i) {
            tabinfoclass *info = list->items[i];
            if (!info || info->ownerKey != key || !info->tabControl)
                continue;
            QTabBar *bar = info->tabControl;
            const int at = getTabIndexOfFileInfo(bar, doc);
            if (at < 0)
                continue;
            const int active = bar->currentIndex();
            // Read first, because the tab's data goes with the tab.
            const QString name = tabItemData(bar, at).name;
            const bool blocked = bar->blockSignals(true);
            bar->removeTab(at);
            showSameNamesApart(bar, name);
            // Index to select after the removal. With tab 2 active, removing tab 0 gives 1, the
            // same tab moved down; removing tab 2 gives 2, the tab that followed. If tab 2 was the
            // last, only two remain and the check below lowers it to 1.
            int next = at >= active ? active : active - 1;
            if (next >= bar->count()) {
                next = bar->count() - 1;
                if (bar->count() > 0)
                    bar->setCurrentIndex(0);
            }
            bar->blockSignals(blocked);
            pending.push_back({bar, next});
        }
        if (options & 1)
            key->detachPointer(doc);
        // The selection flag has to be back before selectTabWithIndex runs; the change flag stays
        // cleared through it.
        if (!(options & 2))
            guard.restoreSelection();
        if (!(options & 2)) {
            const uint32_t selectOptions = ((options & 4) ? 68 : 64) | (options & 0x1000);
            for (const Pending &p : pending) {
                // The index is -1 for a bar that had no current tab, and max turns that into the
                // first tab.
                if (p.bar->count() > 0)
                    documentsPort().selectTabWithIndex(p.bar, std::max(p.index, 0), nullptr, selectOptions);
            }
        }
    }
    // Deleted last, after the tabs have let go of it, the neighbours are selected and the flags
    // are restored.
    if (options & 1)
        delete doc;
}

// The steps run in a fixed order, whatever the bit values: bit 2 refreshes the opened list while
// oldDoc is still in place, bit 1 swaps the list entry, then the tabs are repointed, and bit 4
// rewrites the captions. Bit 8 leaves out selecting the tab.
int tabinfoclass::UpdateForFileInfoChange(TabInfoList *list, fileinfoclass *newDoc, fileinfoclass *oldDoc,
                                          OpenDocumentList *key, uint32_t options)
{
    if (!list || !newDoc || !oldDoc || !key)
        return -2;
    if (options & 2)
        documentsPort().updateOpenedDocumentsList(oldDoc, 0x100);
    if (options & 1) {
        const int index = key->indexOfPointer(oldDoc);
        // Thrown before a tab has been touched, so the bars still show oldDoc.
        if (index < 0)
            throw JyxException(std::u16string_view(kIndexNegativeText));
        key->setPointer(newDoc, index, false, qx::support::pointerarray::kKeepMode);
    }
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        tabinfoclass *info = list->items[i];
        if (!info || info->ownerKey != key)
            continue;
        if (!info->tabControl)
            return -3;
        const int at = getTabIndexOfFileInfo(info->tabControl, oldDoc);
        if (at < 0)
            continue;
        // Only the document pointer changes here; name, mark, colour and image stay those of
        // oldDoc until writeTab runs.
        TabItemData data = tabItemData(info->tabControl, at);
        data.doc = newDoc;
        info->tabControl->setTabData(at, QVariant::fromValue(data));
        if (!(options & 8))
            documentsPort().selectTab(info->tabControl, newDoc, 1);
    }
    // Has to follow the loop, since the tabs are now looked up by newDoc.
    if (options & 4)
        UpdateTabCaption(list, newDoc, key, 0);
    return 0;
}

// Goes through writeTab, so hint, colour and modified image are renewed along with the caption. A
// null document gives 1 with bit 1 set and -4 without it.
int tabinfoclass::UpdateTabCaption(TabInfoList *list, fileinfoclass *doc, OpenDocumentList *key, uint32_t options)
{
    if (!list || !key)
        return -2;
    if (!doc)
        return (options & 1) ? 1 : -4;
    const TabTexts texts = tabTexts(doc);
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        tabinfoclass *info = list->items[i];
        if (!info || info->ownerKey != key)
            continue;
        if (!info->tabControl)
            return -3;
        const int at = getTabIndexOfFileInfo(info->tabControl, doc);
        if (at >= 0)
            writeTab(info->tabControl, at, doc, texts);
    }
    return 0;
}

void fillAutoEndTagNames(PointerArrayManagerT<etcclass> &list)
{
    // Emptied first, so that filling the list again does not double the names.
    list.clear();
    for (const char16_t *name : kAutoEndTagNames)
        list.appendPointer(new etcclass(name));
}

// "TABLE" finds "table", while "tab" finds nothing because the lengths must agree. The result
// points at the list's own entry, not at a copy.
const etcclass *findAutoEndTagName(const PointerArrayManagerT<etcclass> &list, const StrStoreW &name)
{
    for (uint32_t i = 0; i < list.logicalLength(); ++i) {
        const etcclass *entry = list.items[i];
        if (entry && entry->getStringLength() == name.getStringLength() && entry->equalsNoCase(name))
            return entry;
    }
    return nullptr;
}
