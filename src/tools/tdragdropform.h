/*
 * The drop window: a small frameless window that stays on top and takes
 * dropped files and URLs. A drop is not opened in the editor: each item is
 * validated by its path and/or processed by the default tool, one after
 * the other (DroppedFilesRun). Its popup menu reaches the main window's
 * drag and drop commands through DragDropHost. The main window creates it
 * on first need and keeps it.
 */
#pragma once

#include "tools/droppedfilesrun.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QAction;
class QMimeData;

// What the drop window needs of the main window.
class DragDropHost {
public:
    virtual ~DragDropHost() = default;
    virtual void hideDragDropWindow() = 0;
    virtual void toggleDroppedFilesTool() = 0;
    virtual void toggleDroppedFilesValidator() = 0;
    virtual void revalidateLastDocument() = 0;
    virtual void openBatchWizard() = 0;
    // The status text of the file being processed (empty: the run ended).
    virtual void showDropStatus(const QString &text) = 0;
    // A drop was processed: a tool may have rewritten the current document.
    virtual void dropFinished() = 0;
};

class TDragDropForm : public QWidget {
public:
    static constexpr int kImageWidth = 88;
    static constexpr int kImageHeight = 31;

    TDragDropForm(QWidget *owner, DragDropHost *host);
    ~TDragDropForm() override;

    // Processes dropped files or URLs as the settings say; false when the
    // drop was refused (no action chosen, the tool dialog cancelled, or a
    // run still going).
    bool processDrop(const QStringList &paths);
    // Stops the running drop before its next file.
    void cancelDrop();
    DroppedFilesRun *currentRun() const { return m_run; }

    // Sets the popup's check marks and enabled states (DragPopupMenuPopup).
    void DragPopupMenuPopup();
    QMenu *popupMenu() const { return m_popup; }

    // The paths of a drop's MIME data: local files as paths, other URLs as
    // they are written.
    static QStringList droppedPaths(const QMimeData *data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildPopup();

    DragDropHost *m_host;
    QLabel *m_image = nullptr;
    QMenu *m_popup = nullptr;
    QPointer<DroppedFilesRun> m_run;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
