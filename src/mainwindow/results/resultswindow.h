/*
 * ResultsWindow: the results window of the main form and the Open Documents
 * list. It puts models of our own under the form's list and tree views,
 * fills the views that are shown for a document (each view's model
 * remembers the document it shows, so a second fill is skipped), shows the
 * placeholder text over a view while the document has no result, sets the
 * tabs' images and counts, and carries out what the user does there:
 * choosing a tab, selecting a message (its place in the document), next and
 * previous message, sorting by a column, clicking the structure text, and
 * the tab visibility options.
 *
 * The Links sheet's list belongs to the link layer; it plugs in through the
 * link callbacks below.
 */
#pragma once

#include "documents/results/messagetreemodel.h"
#include "documents/results/resultlistmodel.h"

#include <QIcon>
#include <QObject>
#include <QVector>
#include <QPointer>

#include <functional>

class EditDocument;
class QLabel;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeView;
class QsciScintilla;
class TPYXQEForm;
class fileinfoclass;
class msginfoclass;

class ResultsWindow : public QObject {
public:
    // The sheets of the results page control, in their order.
    enum Page { kMain, kErrors, kWarnings, kLine, kGrouped, kAccessibility, kStyles, kLinks, kStructure, kScratch,
                kPageCount, kNoPage = -1 };

    // Options of updateResultsWindow and the fills.
    static constexpr uint32_t kUpdateFromMarks = 0x1;
    static constexpr uint32_t kForce = 0x2;
    static constexpr uint32_t kFillLinks = 0x8;
    static constexpr uint32_t kPageSelected = 0x10;
    static constexpr uint32_t kRecountLinks = 0x20;
    static constexpr uint32_t kLineListOnly = 0x80;

    // Builds the models under the form's views and connects their events.
    explicit ResultsWindow(TPYXQEForm &form);
    ~ResultsWindow() override;

    // ---- views ----
    QTabWidget *pageControl() const;
    QWidget *sheet(Page page) const { return m_sheets[page]; }
    Page activePage() const;
    bool pageVisible(Page page) const;
    void setActivePage(Page page);
    // The page's list or tree; a late tab's is built first.
    QTreeView *messageList(Page page) const;
    ResultListModel *listModel(QTreeView *view) const;
    MessageTreeModel *treeModel(Page page) const;
    QTreeView *tree(Page page) const;
    // Built with the Structure tab when first needed.
    QTreeView *tagCountList();
    ResultListModel *tagCountModel() const { return m_tagCountModel; }
    QTreeView *openedList() const { return m_openedList; }
    ResultListModel *openedModel() const { return m_openedModel; }
    QLabel *placeholder() const { return m_placeholder; }
    const QVector<QIcon> &images() const { return m_images; }

    // ---- filling ----
    // Fills the visible views for the document: 3 while shutting down, else
    // the last fill's result (a negative one stops the later fills), 0 when
    // none ran. The tab images and captions are set in every case.
    int updateResultsWindow(fileinfoclass *doc, uint32_t options);
    // The fills: -1 without the view, 2 when the view already shows the
    // document, 1 without a result (placeholder shown), 0 when filled.
    int fillMessageList(fileinfoclass *doc, QTreeView *list, uint32_t options);
    int fillLineList(fileinfoclass *doc, uint32_t options);
    int fillGroupTree(fileinfoclass *doc, int kind, uint32_t options); // -7 for another kind
    int fillTagCountList(fileinfoclass *doc, uint32_t options);
    // The view, or the placeholder text over it while doc has no result.
    void showControlOrPlaceholder(fileinfoclass *doc, QWidget *control);
    void showListOrPlaceholder(QWidget *view, bool hasResult);
    // The tab images and the counts in the tab captions.
    void updateTabs(fileinfoclass *doc);
    // Empties the views that show the document; true when a message view
    // was among them.
    bool clearResultViewsOf(fileinfoclass *doc);
    // Whether the Main list shows a document other than doc.
    bool mainListShowsOther(fileinfoclass *doc) const;

    // ---- sorting ----
    int onResultsColumnClick(fileinfoclass *doc, QTreeView *list, int column, uint32_t options);
    int onTagCountColumnClick(fileinfoclass *doc, int column, uint32_t options);
    int onOpenedListColumnClick(int column, uint32_t options);

    // ---- selection and navigation ----
    // Shows the message (or, without one and with flag 0x10, the selected
    // message of the views the flags name) in the current document.
    void showSelectedMessage(msginfoclass *message, uint32_t flags);
    void showMessageInDocument(fileinfoclass *doc, msginfoclass *message, bool noMove);
    void onResultsViewClick(QWidget *view, int how);
    void goToNextMessage(uint32_t flags);
    void goToPreviousMessage();
    void selectNextListMessage(QTreeView *list, uint32_t flags);
    void selectPreviousListMessage(QTreeView *list);
    void selectNextPage(int step);

    // ---- tabs ----
    void applyResultsTabVisibility();
    void pageChanged();

    // ---- the Message Window ----
    // Whether the Message Window may close: always unless it is shown and
    // locked; with the lock the user is told why and may lift it here.
    bool canCloseMessageWindow();
    // View > Windows > Message: flips the Message Window's bit.
    void viewMessageClick();
    // "Always Show Message Window (Lock)".
    void toggleMessageWindowLock();
    // The Message Window's buttons follow its dock.
    void updateMessageWindowButtons();
    // The page control's close button: hides the results window.
    void pageControlClose();

    // ---- printing ----
    // The print title of a control: the document it shows, a scratch pad, or
    // the Message Window or structure text of the current document; unless
    // flag 1, " - PYX Quillox Pro" follows.
    QString getPrintTitle(QWidget *control, uint32_t flags);

    // ---- the structure text ----
    void structureClicked(Qt::KeyboardModifiers modifiers);

    // ---- Open Documents ----
    void refreshOpenedDocumentsList(uint32_t options);
    void updateOpenedDocumentsList(fileinfoclass *doc, uint32_t options);
    void replaceOpenedListItemData(fileinfoclass *oldDoc, fileinfoclass *newDoc, uint32_t options);
    bool openedPanelShown() const;

    // The link layer's part of the filling (empty: no Links list yet):
    // filling the Links list (the fill's result), the link summary in the
    // status bar, the Links tab's image.
    std::function<int(fileinfoclass *doc, uint32_t options)> fillLinks;
    std::function<void(fileinfoclass *doc)> showLinksSummary;
    std::function<void(fileinfoclass *doc)> updateLinksTabIcon;
    // Empties the Links list when it shows the document.
    std::function<void(fileinfoclass *doc)> clearLinks;

    // How often the Links tab was chosen in this run.
    int linksPageChoices = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeView *makeListView(const char16_t *name, ResultListModel *model);
    // The Structure tab's views, once built.
    void attachStructureViews();
    QTreeView *makeTreeView(const char16_t *name, MessageTreeModel *model);
    void onSelection(QTreeView *view);
    void selectRow(QTreeView *view, int row, bool focusEditor);
    void selectTreeNode(QTreeView *view, int absolute, bool focusEditor);
    // After a selection: the active editor view takes the focus, or else
    // the widget that had it keeps it.
    void settleFocus(QWidget *hadFocus, bool focusEditor);
    void goToNextInTree(QTreeView *view, uint32_t flags);
    void goToPreviousInTree(QTreeView *view);
    void focusEditor();
    bool noMessagesNotice(bool empty);
    // The first visit of the Scratch tab loads the scratch pads.
    void loadScratchPads();
    // Refreshes the document's rows of the Open Documents list, adding one
    // when it has none and addMissing is set; sort keeps the list in order.
    void refreshOpenedRows(fileinfoclass *doc, bool addMissing, bool sort);

    TPYXQEForm &m_form;
    QVector<QIcon> m_images;
    QWidget *m_sheets[kPageCount] = {};
    QTreeView *m_lists[4] = {}; // Main, Errors, Warnings, Line
    ResultListModel *m_listModels[4] = {};
    QTreeView *m_trees[3] = {}; // Grouped, Accessibility, Styles
    MessageTreeModel *m_treeModels[3] = {};
    QTreeView *m_tagCountList = nullptr;
    ResultListModel *m_tagCountModel = nullptr;
    QTreeView *m_openedList = nullptr;
    ResultListModel *m_openedModel = nullptr;
    QLabel *m_placeholder = nullptr;
    QSplitter *m_structureSplitter = nullptr;
    QTimer *m_showGuard = nullptr;
    msginfoclass *m_lastShown = nullptr;
    EditDocument *m_placeholderStructure = nullptr;
};
