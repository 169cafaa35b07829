/*
 * LinksTab: the Links sheet of the results window and the link commands of
 * the main window. It fills the Links list for a document (with the
 * thresholds of long lists), writes the link summary and the tab's image,
 * starts and stops the engine's background link check (whose progress comes
 * back through the command queue as "-LinkCheckMessage n"), keeps the
 * buttons in step, and carries out what the user does in the list: select,
 * double-click to find the link in the document, copy, open in the editor,
 * choose columns, show only the bad links, reset the link cache. It plugs
 * into the ResultsWindow through its link callbacks.
 */
#pragma once

#include "documents/links/linklistmodel.h"
#include "support/strstorew.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QTreeView;
class QsciScintilla;
class ResultsWindow;
class TPYXQEForm;
class fileinfoclass;

class LinksTab : public QObject {
public:
    // Flags of startLinkCheck.
    static constexpr uint32_t kStayOnPage = 0x2;
    static constexpr uint32_t kAutomatic = 0x4;
    static constexpr uint32_t kShowPageFirst = 0x8;
    static constexpr uint32_t kEvenIfMarked = 0x10;
    // Interface option bits.
    static constexpr uint32_t kOnlyBadOver500 = 0x40000; // Flags4
    static constexpr uint32_t kTipManyLinks = 0x10000;   // TipFlags

    static constexpr const char16_t *kCheckingLinks = u"Checking links...";
    static constexpr const char16_t *kStopping = u"Stopping link check... please wait...";
    static constexpr const char16_t *kNothingCopied = u"Couldn't copy any links.";
    static constexpr const char16_t *kPressF3 = u"Press F3 to find the next matching link (if any).";

    LinksTab(TPYXQEForm &form, ResultsWindow &results);

    QTreeView *list() const { return m_list; }
    LinkListModel *model() const { return m_model; }
    QLabel *linkLabel() const { return m_linkLabel; }
    QLabel *absoluteLabel() const { return m_absoluteLabel; }

    // Fills the Links list: 2 when it already shows the document (option 2
    // forces), 1 without a result, -3 when the links cannot be read, 0 filled.
    int updateLinksResults(fileinfoclass *doc, uint32_t options);
    // The link counts in the status bar (nothing without a result's links).
    void updateLinksSummary(fileinfoclass *doc);
    // The Links tab's image (option 2 recounts first).
    void updateLinksTabIcon(fileinfoclass *doc, uint32_t options);
    // Empties the list when it shows the document.
    void clearLinksOf(fileinfoclass *doc);

    // -1 while shutting down; 2 an automatic check was already started for
    // the document; 3 nothing to check; 0 otherwise.
    int startLinkCheck(uint32_t flags);
    void stopLinkCheck();
    void updateLinkCheckButtons();
    void checkLinksClick();
    // The selected rows' absolute URLs on the clipboard, one per line.
    void copyLinksToClipboard();
    // Finds the selected link in the editor (again: the next occurrence).
    void findSelectedLinkInDocument();
    void showSelectedLink();
    void openSelectedLinkInEditor();
    // Records which columns are shown in the interface words; applies them.
    void saveLinksColumnFlags();
    void applyColumnFlags();
    // Sorts by a column (option 1: the state follows the click): -1 without a
    // list or a column with option 1; else 0.
    int onLinksColumnClick(fileinfoclass *doc, int column, uint32_t options);

    // An absolute URL as shown: character references and %XX decoded, "+"
    // kept.
    static QString displayUrl(const QString &url);
    // The absolute URL of the selected link; empty when none is selected.
    QString selectedLinkUrl() const;

private:
    void bindCommands();
    void selectLinksPage(bool evenIfHidden);
    bool engineChecking() const;
    int selectedRow() const;

    TPYXQEForm &m_form;
    ResultsWindow &m_results;
    QTreeView *m_list = nullptr;
    LinkListModel *m_model = nullptr;
    QLabel *m_linkLabel = nullptr;
    QLabel *m_absoluteLabel = nullptr;
    bool m_tipShown = false;
    QString m_lastSearchedLink;
    QPointer<QsciScintilla> m_lastSearchView;
};
