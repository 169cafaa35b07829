/*
 * tabinfoclass: one document tab control of the main window with its editor
 * view and panel, and the list whose documents it shows. The main window
 * makes one per tab control over its own widgets; both show the same
 * documents, so adding, removing or renaming a document changes every tab
 * control of that list. Each tab carries its document, colour and image
 * (TabItemData in the tab's data).
 *
 * Also the list of element names whose end tag is typed automatically.
 */
#pragma once

#include "core/etcclass.h"
#include "documents/fileinfoclass.h"
#include "support/pointerarraymanager.h"
#include "support/strstorew.h"

#include <QMetaType>
#include <QPointer>
#include <QTabBar>

#include <Qsci/qsciscintilla.h>

class QTabBar;
class QWidget;
class QsciScintilla;
class tabinfoclass;

// What a tab carries besides its caption and hint.
struct TabItemData {
    // Image of a modified document's tab.
    static constexpr int kModifiedImage = 5;
    fileinfoclass *doc = nullptr;
    TColor color = clBtnFace;
    int imageIndex = -1;
    // The caption without and the modified mark after it: tabs whose
    // documents share a name show where each one is between them.
    QString name;
    QString mark;
};
Q_DECLARE_METATYPE(TabItemData)

using TabInfoList = PointerArrayManagerT<tabinfoclass>;

// The program's tab controls (the run-time state's list lives here, beside
// its element type).
TabInfoList &tabInfoList();

// The parts of a tab.
fileinfoclass *tabDocument(QTabBar *tabControl, int index);
TabItemData tabItemData(QTabBar *tabControl, int index);

class tabinfoclass {
public:
    static constexpr const char16_t *kDeleteTabNullText =
        u"tabinfoclass::DeleteTab(PointerArrayManagerW(): a needed parameter is NULL";
    static constexpr const char16_t *kIndexNegativeText =
        u"tabinfoclass::UpdateForFileInfoChange(): index is negative, flag 1 set";

    // The control's property that names its tabinfoclass (the Tag).
    static constexpr const char *kTagProperty = "qx_tabinfo";

    tabinfoclass(QTabBar *tabControl, QWidget *panel);
    ~tabinfoclass();
    tabinfoclass(const tabinfoclass &) = delete;
    tabinfoclass &operator=(const tabinfoclass &) = delete;

    // Attaches the editor view and the list of documents, and appends this
    // object to `list` (which owns it).
    void attachView(QsciScintilla *view, OpenDocumentList *key, TabInfoList &list);

    static int AddNewTabNew(TabInfoList *list, OpenDocumentList *key, fileinfoclass *doc);
    static void DeleteTab(TabInfoList *list, fileinfoclass *doc, OpenDocumentList *key, uint32_t options);
    static int UpdateForFileInfoChange(TabInfoList *list, fileinfoclass *newDoc, fileinfoclass *oldDoc,
                                       OpenDocumentList *key, uint32_t options);
    static int UpdateTabCaption(TabInfoList *list, fileinfoclass *doc, OpenDocumentList *key, uint32_t options);
    bool ShowsFileInfo(const fileinfoclass *doc) const;

    OpenDocumentList *ownerKey = nullptr;
    // Guarded: a tab control that goes first leaves none here.
    QPointer<QTabBar> tabControl;
    QPointer<QsciScintilla> editView;
    QPointer<QWidget> panel;
};

// Element names whose end tag is added after '>' is typed.
void fillAutoEndTagNames(PointerArrayManagerT<etcclass> &list);
const etcclass *findAutoEndTagName(const PointerArrayManagerT<etcclass> &list, const StrStoreW &name);
