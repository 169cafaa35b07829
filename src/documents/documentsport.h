/*
 * What the documents layer asks of the main window: status-bar texts,
 * message boxes, the current document and editor views, tab selection, the
 * results window and the line flash. The main window installs one port;
 * without one (tests, batch runs) every service answers as "nothing there"
 * and message boxes still go through the task dialog, so nothing is lost.
 */
#pragma once

#include "core/windows/jyxtaskdialog.h"

#include <QColor>
#include <QString>

#include <cstdint>

class EditDocument;
class QTabBar;
class QWidget;
class QsciScintilla;
class fileinfoclass;

class DocumentsPort {
public:
    // Status-bar flag bits.
    static constexpr uint32_t kStatusClear = 0x1;
    static constexpr uint32_t kStatusRed = 0x2;
    static constexpr uint32_t kStatusGreen = 0x4;
    static constexpr uint32_t kStatusNavy = 0x8;
    static constexpr uint32_t kStatusBeep = 0x10;
    // Message-box flag bits of showMessageBox.
    static constexpr uint32_t kBoxError = 0x1;
    static constexpr uint32_t kBoxInformation = 0x2;
    static constexpr uint32_t kBoxQuestion = 0x4;
    static constexpr uint32_t kBoxWarning = 0x8;
    static constexpr uint32_t kBoxNoStatus = 0x100;
    // Results-window pages showFirstMessage asks about.
    enum ResultsPage { kPageOther, kPageErrors, kPageWarnings, kPageGrouped, kPageStyles, kPageAccessibility };

    virtual ~DocumentsPort() = default;

    // Shows text in the status bar (kStatus* flags); 2 when dropped.
    virtual int setStatusBarText(const QString &text, uint32_t flags);
    // A box owned by the main form (kBox* flags); the button pressed. Puts
    // the text (or the instruction) into the status bar unless kBoxNoStatus.
    virtual int showMessageBox(const QString &text, const QString &title, uint32_t flags, const QString &instruction);
    // The same with a footer (information icon) under the text.
    virtual int showMessageBox(const QString &text, const QString &title, uint32_t flags, const QString &instruction,
                               const QString &footer);
    // The main form's window handle for engine calls (0 none).
    virtual intptr_t mainWindowHandle() const { return 0; }
    // The document of the current tab, or null.
    virtual fileinfoclass *currentFileInfo() { return nullptr; }
    // The editor view that has (or last had) the focus; view 1 or 2 of the
    // split layout; the results message view.
    virtual QsciScintilla *currentEditView() { return nullptr; }
    virtual QsciScintilla *editView(int /*number*/) { return nullptr; }
    virtual QsciScintilla *messageView() { return nullptr; }
    // Gives a control the focus unless the program is closing.
    virtual void focusControl(QWidget *control);
    // The main page is the editor page or a split page; else activates the
    // last editor page shown.
    virtual bool mainPageIsEditor() { return true; }
    virtual void activateEditorPage() {}
    // Tab selection through the main form (0 done, negative refused).
    virtual int selectTab(QTabBar * /*tabControl*/, fileinfoclass * /*doc*/, uint32_t /*flags*/) { return -1; }
    virtual void selectTabWithIndex(QTabBar * /*tabControl*/, int /*index*/, fileinfoclass * /*doc*/,
                                    uint32_t /*options*/)
    {
    }
    // The main form's readiness flags for tab changes and tab selection.
    virtual bool tabChangeReady() const { return m_tabChangeReady; }
    virtual void setTabChangeReady(bool ready) { m_tabChangeReady = ready; }
    virtual bool tabSelectionReady() const { return m_tabSelectionReady; }
    virtual void setTabSelectionReady(bool ready) { m_tabSelectionReady = ready; }
    // The main form's notices; flag 1: "There are no messages available.".
    virtual void showStandardNotice(uint32_t flags);
    // Writes the counts of the current document's result to the status bar.
    virtual void showMessageCountsInStatusBar() {}
    // Repaints the editor views that show the document (null: all).
    virtual void invalidateViewsOfDocument(EditDocument * /*doc*/) {}
    // Frees an editor document later (it may still be on the call stack).
    virtual void retireEditDocument(EditDocument *doc);
    // Refreshes the document's row of the Open Documents list (options as
    // the list takes them).
    virtual void updateOpenedDocumentsList(fileinfoclass * /*doc*/, uint32_t /*options*/) {}
    // The document's modified state changed: the window's other marks of it
    // (status bar, caption) follow when it is the current document.
    virtual void showModifiedState(fileinfoclass * /*doc*/) {}
    // Empties every result view that shows the document; true when one of
    // the message views was among them.
    virtual bool clearResultViewsOf(fileinfoclass * /*doc*/) { return false; }
    // Whether the Results list shows another document than doc.
    virtual bool resultsListShowsOther(fileinfoclass * /*doc*/) { return false; }
    // Fills the results window for the document; the fill's result.
    virtual int updateResultsWindow(fileinfoclass * /*doc*/, uint32_t /*options*/) { return 0; }
    // The active results page, and whether a page is visible.
    virtual ResultsPage activeResultsPage() { return kPageOther; }
    virtual bool resultsPageVisible(ResultsPage /*page*/) { return false; }
    // Selects the next message of the active results view.
    virtual void goToNextMessage(uint32_t /*options*/) {}
    // The line flash: adds a record for the view and offset; removes the
    // records of an editor document.
    virtual void addFlashLine(QsciScintilla * /*view*/, EditDocument * /*doc*/, int /*offset*/, const QColor & /*colour*/)
    {
    }
    virtual void removeFlashLinesOfDocument(EditDocument * /*doc*/) {}
    // Repaints the editor views after the line marks of all documents were
    // set again.
    virtual void updateInterface(uint32_t /*options*/) {}
    // Fetches a web request again into a file (the reload); negative on
    // failure. Without a web layer there is nothing to fetch.
    virtual int fetchFromWeb(fileinfoclass * /*doc*/, const QString & /*outputPath*/) { return -1; }

private:
    bool m_tabChangeReady = true;
    bool m_tabSelectionReady = true;
};

// The installed port; a default one (no window) when none is installed.
DocumentsPort &documentsPort();
// Installs the port (not owned); null restores the default.
void setDocumentsPort(DocumentsPort *port);
