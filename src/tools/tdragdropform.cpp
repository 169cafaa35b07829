/*
 * Shows a small picture window that accepts dropped files and addresses and hands them to a run
 * that works through them. A drop goes from dropEvent through droppedPaths to processDrop, which
 * checks the settings, may ask for the tool, and starts a DroppedFilesRun whose signals are passed
 * on to the host. One run at a time is allowed, and m_run tells whether it is still going. The
 * popup menu calls the same host and the same run, and its marks are refreshed from the settings
 * just before it opens.
 */
#include "tools/tdragdropform.h"

#include "core/engine/enginedialogs.h"
#include "core/engine/enginehost.h"
#include "core/prgclass.h"
#include "core/toolsclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "tools/droppedfilesrun.h"
#include "tools/tdragdroptoolform.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shown by processDrop when neither of the two action bits is set, because a drop would then have
// nothing to do.
constexpr const char16_t *kNoActionText =
    u"You must first choose whether you want to use the dragged and dropped file(s) with the validator, the default "
    u"tool, or both. You can choose this from the Drag and Drop Menu.";
constexpr const char16_t *kNoActionTitle = u"PYX Quillox: Drag And Drop Action Not Specified";
constexpr const char16_t *kNoActionInstruction = u"Need to specify drag and drop action.";
constexpr int32_t kEngineOptionsPage = 4;
constexpr int32_t kConfigurationEditorArgument = 4;

// Draws the picture in code, so no image file is needed. The border uses width - 1 and height - 1
// because drawRect with a one-pixel pen covers one pixel more than the size it is given: 87 by 30
// fills 88 by 31.
QPixmap dropImage()
{
    QPixmap image(TDragDropForm::kImageWidth, TDragDropForm::kImageHeight);
    image.fill(QColor(0x1F, 0x4E, 0x79));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    painter.drawText(image.rect(), Qt::AlignCenter, u"Drop here"_qs);
    return image;
}

} // namespace

// The host is kept as a plain pointer and is not owned. It is used without a null test, so it must
// be given and must outlive this window.
TDragDropForm::TDragDropForm(QWidget *owner, DragDropHost *host)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_host(host)
{
    setObjectName(u"DragDropForm"_qs);
    setWindowTitle(u"PYX Quillox Drag and Drop Window"_qs);
    // Showing the window must not take the keyboard focus from the editor. processDrop activates
    // it explicitly once there is a drop to handle.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAcceptDrops(true);
    m_image = new QLabel(this);
    m_image->setObjectName(u"DragDropImage"_qs);
    m_image->setPixmap(dropImage());
    m_image->setScaledContents(true);
    m_image->setToolTip(u"Drag and Drop Window"_qs);
    // Mouse presses reach the window, which drags itself.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image);
    setFixedSize(kImageWidth, kImageHeight);
    buildPopup();
}

TDragDropForm::~TDragDropForm() = default;

void TDragDropForm::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(u"DragPopupMenu"_qs);
    // One row per menu entry, in menu order. The positions matter: buildPopup refers to the first,
    // third and fourth entries by index, so a row inserted above them means changing those numbers
    // too.
    const struct {
        const char *name;
        const char16_t *caption;
        const char *shortcut;
        std::function<void()> run;
    } items[] = {
        {"RevalidateLastDocumentPopup", u"&Revalidate Last Document", "F12",
         [this] { m_host->revalidateLastDocument(); }},
        {"HideDragDropWindowPopup", u"&Hide Window", "", [this] { m_host->hideDragDropWindow(); }},
        {"DragDropUseToolPopup", u"Use Selected &Tool on Dropped Files", "Ctrl+F1",
         [this] { m_host->toggleDroppedFilesTool(); }},
        {"DragDropUseValidatorPopup", u"Use &Validator on Dropped Files", "Ctrl+F2",
         [this] { m_host->toggleDroppedFilesValidator(); }},
        {"DragDropOptionsPopup", u"&Drag and Drop Options...", "Ctrl+F3", [this] { showDragDropToolDialog(this); }},
        {"DragDropValidatorEngineOptions", u"Validator &Engine Options...", "Ctrl+F4",
         [this] { openValidatorOptions(intptr_t(winId()), kEngineOptionsPage); }},
        {"DragDropHTMLConfigurationEditor", u"C&onfiguration Editor...", "Ctrl+F5",
         [] { openConfigurationEditor(kConfigurationEditorArgument, EngineHost::kDropWindow); }},
        {"DragDropBatchWizard", u"&Batch Wizard", "F2", [this] { m_host->openBatchWizard(); }},
        {"DragDropStopPopup", u"&Stop Processing Dropped Files", "Esc", [this] { cancelDrop(); }},
    };
    for (const auto &item : items) {
        QAction *action = m_popup->addAction(QString::fromUtf16(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        connect(action, &QAction::triggered, this, item.run);
        // Adding the action to the window as well lets its shortcut work while the menu is closed.
        addAction(action);
    }
    m_popup->setDefaultAction(m_popup->actions().first());
    // Entries 2 and 3 are the tool and validator switches. Their check marks are set again from
    // the settings each time the menu is about to show.
    m_popup->actions().at(2)->setCheckable(true);
    m_popup->actions().at(3)->setCheckable(true);
    connect(m_popup, &QMenu::aboutToShow, this, &TDragDropForm::DragPopupMenuPopup);
}

void TDragDropForm::DragPopupMenuPopup()
{
    const uint32_t actions = prg->cfg->editorFlags;
    // Finds an action by the object name given in buildPopup and uses the result without a null
    // test, so the names here and in the table have to match.
    auto item = [this](const char *name) { return m_popup->findChild<QAction *>(QString::fromLatin1(name)); };
    item("RevalidateLastDocumentPopup")->setEnabled(!prg->tools->lastValidateToolFile.isEmpty());
    item("DragDropUseToolPopup")->setChecked(actions & DroppedFilesRun::kTool);
    item("DragDropUseValidatorPopup")->setChecked(actions & DroppedFilesRun::kValidate);
    item("DragDropStopPopup")->setVisible(m_run && m_run->isRunning());
}

QStringList TDragDropForm::droppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    // The order of the drop is kept, and duplicates are not removed.
    for (const QUrl &url : data->urls())
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return paths;
}

void TDragDropForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TDragDropForm::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    // Accepted before processing, so the source sees the drop as taken even when processDrop then
    // refuses it.
    event->acceptProposedAction();
    processDrop(paths);
}

bool TDragDropForm::processDrop(const QStringList &paths)
{
    // A second drop during a run is refused, not queued. The test of m_run is needed because the
    // QPointer becomes null once a finished run has been deleted.
    if (!prg || !prg->cfg || !prg->tools || paths.isEmpty() || (m_run && m_run->isRunning()))
        return false;
    raise();
    activateWindow();
    // Other options share this word, so it is masked down to the two action bits before it is
    // tested and passed on.
    const uint32_t actions = prg->cfg->editorFlags & (DroppedFilesRun::kTool | DroppedFilesRun::kValidate);
    if (!actions) {
        JyxTaskDialogMBW(this, kNoActionText, kNoActionTitle, JyxMB::kOk | JyxMB::kIconInformation,
                         kNoActionInstruction, nullptr);
        return false;
    }
    // The dialog appears only if the tool is going to be used and the user wants to be asked.
    // Result 2 means it was cancelled, which drops the whole request, validation included.
    if ((actions & DroppedFilesRun::kTool) && (prg->tools->toolFlags & TDragDropToolForm::kAskOnDrop) &&
        showDragDropToolDialog(this) == 2)
        return false;
    // The tool is read after the dialog, since OK there may just have changed it.
    auto *run = new DroppedFilesRun(this, paths, actions, prg->tools->dragAndDropTool);
    m_run = run;
    setCursor(Qt::WaitCursor);
    connect(run, &DroppedFilesRun::status, this, [this](const QString &text) { m_host->showDropStatus(text); });
    // Undoes what the start set up: cursor and status text. The run is removed with deleteLater
    // because this handler is called from the run's own signal.
    connect(run, &DroppedFilesRun::finished, this, [this, run] {
        unsetCursor();
        m_host->showDropStatus(QString());
        m_host->dropFinished();
        run->deleteLater();
    });
    run->start();
    return true;
}

void TDragDropForm::cancelDrop()
{
    // Does nothing when no run exists, so the menu entry can call it at any time.
    if (m_run)
        m_run->cancel();
}

void TDragDropForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    // Remembers where inside the window the button went down. With the window at (500, 200) and a
    // press at (530, 210) the offset is (30, 10); moving the mouse to (600, 300) then puts the
    // window at (570, 290).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TDragDropForm::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void TDragDropForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first press of the double click started a drag. Ending it keeps the window still if the
    // mouse moves before the button is released.
    m_dragging = false;
    if (event->button() == Qt::LeftButton && !prg->tools->lastValidateToolFile.isEmpty())
        m_host->revalidateLastDocument();
}

void TDragDropForm::contextMenuEvent(QContextMenuEvent *event) { m_popup->popup(event->globalPos()); }
