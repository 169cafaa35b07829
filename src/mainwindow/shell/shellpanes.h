/*
 * ShellPanes: the two small file browsers of the main window, "Shell 1" and
 * "Shell 2", each a folder tree above a file list with a file-type filter
 * box. Trees and lists (file-system models and their views) are made when
 * their panel is first shown; double-clicking a file in a list opens it in
 * the editor. The stored start folders, filters, column widths and splitter
 * positions are interface settings.
 */
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QComboBox;
class QDockWidget;
class QFileSystemModel;
class QSplitter;
class QTreeView;
class QWidget;
class StrStoreExW;
class TPYXQEForm;
class ViewSettings;
class fileinfoclass;

class ShellPanes : public QObject {
public:
    static constexpr int kPaneCount = 2;
    static constexpr const char16_t *kCreatingSplash = u"Creating and initializing shell...";

    // One pane's widgets; tree and list are null until made.
    struct Pane {
        int number = 0;
        QDockWidget *dock = nullptr;
        QSplitter *splitter = nullptr;
        QWidget *treeHost = nullptr;
        QWidget *listHost = nullptr;
        QComboBox *filterBox = nullptr;
        QTreeView *tree = nullptr;
        QTreeView *list = nullptr;
        QFileSystemModel *treeModel = nullptr;
        QFileSystemModel *listModel = nullptr;
        // The tree keeps its folder in view while the folders on the way
        // are read and sorted, until the user moves in it.
        bool keepFolderShown = false;
    };

    explicit ShellPanes(TPYXQEForm &form);

    // Builds each pane's splitter, hosts and filter box (not the views),
    // binds the commands and watches the panels.
    void bind(ViewSettings &views);

    // Makes the objects of every shell panel that is visible.
    void createShellWindows();
    // Makes one pane's tree and list (once; not during start-up construction).
    void createShellObjects(int pane);
    // Fills both filter boxes from the filter list, once per run; unless
    // flag 1 the list is read from the registry first.
    void fillShellFilterBoxes(uint32_t flags);
    // The Shell 1 tree for 1 (null when not made yet); null for others.
    QTreeView *getShellTree(int which) const;
    // The folder the pane's tree shows; empty when not made.
    QString selectedFolder(int pane) const;
    // The folder a new pane's tree opens at: the current document's folder,
    // else the stored one while it exists, else the home folder.
    QString startFolder(int pane) const;
    // The made panes show the folder of the document now in view (nothing
    // for a document without a file).
    void followDocument(fileinfoclass *doc);
    // The folder of the document's file; empty without one.
    static QString documentFolder(fileinfoclass *doc);
    // Shows that folder in the pane (nothing when not made or missing).
    void selectFolder(int pane, const QString &folder);
    Pane &pane(int number) { return m_panes[size_t(number - 1)]; }

    // The filter patterns of a filter-list entry ("XML Files (*.xml,*.xsd)"
    // gives "*.xml,*.xsd"); false when the entry does not end its patterns
    // with ")".
    static bool filterPatterns(const QString &entry, QString *patterns);
    // Applies a stored number list (sort column, -1, -1, widths) to a list.
    static void loadShellListColumns(QTreeView *list, const StrStoreExW &numbers);
    // Writes the list's sort column, -1, -1 and its column widths.
    static void saveListViewColumnWidths(QTreeView *list, StrStoreExW &numbers);

    // The filter box of a pane changed to index.
    void filterChanged(int pane, int index);
    // Opens the selected items of the pane's list (folders are entered).
    void openSelected(int pane);
    // "Refresh Shell Windows": every made pane reads its folders again.
    void refreshShellWindows();
    // "&New Folder": a new folder in the focused list's folder, named in place.
    void newFolder();
    // The column widths of made lists into the settings (at shutdown).
    void saveColumnWidths();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ready() const;
    void buildPane(Pane &p);
    void makeModels(Pane &p);
    void treeChanged(Pane &p);
    void keepFolderShown(Pane &p);
    void bindCommands();

    TPYXQEForm &m_form;
    std::array<Pane, kPaneCount> m_panes;
    bool m_filtersFilled = false;
};
