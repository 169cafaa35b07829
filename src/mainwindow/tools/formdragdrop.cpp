// The main form's side of the drop window: the Drag and Drop menu, the
// drop window's place and visibility, and what the window asks of the form.
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/windows/windowplacement.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewsettings.h"
#include "tools/droppedfilesrun.h"
#include "tools/tdragdropform.h"
#include "tools/tdragdroptoolform.h"

#include <QAction>
#include <QMenu>

namespace {

// One bit of flags1 stands for the window's visibility here. Changing it does nothing on screen
// until applyDragDropWindow reads it.
constexpr uint32_t kDropWindowShown = interfaceclass::kFlags1SaveDropWindowPlace;

bool ready(const TPYXQEForm &form) { return form.running() && prg->vol->mainWindowReady; }

// The form as the drop window's host; a child of the form.
class FormDragDropHost : public QObject, public DragDropHost {
public:
    explicit FormDragDropHost(TPYXQEForm &form) : QObject(&form), m_form(form)
    {
        // This name is the key by which applyDragDropWindow finds the host among the form's direct
        // children, so the two strings must stay the same.
        setObjectName(u"FormDragDropHost"_qs);
    }
    void hideDragDropWindow() override { trigger(cmd::DragDropViewDragDropWindow, true); }
    void toggleDroppedFilesTool() override { trigger(cmd::DragDropUseTool, false); }
    void toggleDroppedFilesValidator() override { trigger(cmd::DragDropUseValidator, false); }
    void revalidateLastDocument() override { trigger(cmd::RevalidateLastDocument1, false); }
    void openBatchWizard() override { trigger(cmd::ToolsBatchWizard, false); }
    void showDropStatus(const QString &text) override
    {
        // An empty text would otherwise go on to the status bar as a message of its own. With
        // flags 0 the text is a plain one, so it can be dropped while a coloured text holds the
        // item.
        if (!text.isEmpty())
            m_form.setStatusBarText(text, 0);
    }
    void dropFinished() override { m_form.checkFileChangedOnDisk(0, nullptr); }

private:
    // hideOnly: only while the window is shown (the window's Hide item).
    void trigger(const char *command, bool hideOnly)
    {
        // The command behind Hide is a toggle: without this test a Hide request that comes while
        // the bit is already clear would show the window again.
        if (hideOnly && !(prg->ifc->flags1 & kDropWindowShown))
            return;
        if (QAction *action = m_form.commands().action(command); action && action->isEnabled())
            action->trigger();
    }
    TPYXQEForm &m_form;
};

} // namespace

TDragDropForm *TPYXQEForm::dragDropForm() const { return DragDropForm; }

// Brings the drop window in line with its bit in flags1. The window is created the first time it
// has to be shown; while it does not exist, a cleared bit needs no work.
void TPYXQEForm::applyDragDropWindow()
{
    interfaceclass &ifc = *prg->ifc;
    const bool shown = ifc.flags1 & kDropWindowShown;
    if (!shown && !DragDropForm)
        return;
    if (!shown) {
        // The place is stored at the moment of hiding, and the next show starts from these two
        // values.
        ifc.dropWindowTop = DragDropForm->y();
        ifc.dropWindowLeft = DragDropForm->x();
        DragDropForm->hide();
        return;
    }
    // A stored place left of or above the origin is pulled back and written back as well: left -40
    // and top 120 become 0 and 120.
    if (ifc.dropWindowTop < 0)
        ifc.dropWindowTop = 0;
    if (ifc.dropWindowLeft < 0)
        ifc.dropWindowLeft = 0;
    if (!DragDropForm) {
        // The host derives from QObject and DragDropHost, so the cast goes across from one base to
        // the other. A failed search gives null, and a new host is made in its place.
        auto *host = dynamic_cast<DragDropHost *>(findChild<QObject *>(u"FormDragDropHost"_qs, Qt::FindDirectChildrenOnly));
        DragDropForm = new TDragDropForm(this, host ? host : new FormDragDropHost(*this));
    }
    setFormBoundsOnWorkArea(DragDropForm, ifc.dropWindowLeft, ifc.dropWindowTop, std::nullopt, std::nullopt);
    showFormWithoutActivating(DragDropForm);
}

void TPYXQEForm::bindDragDropCommands()
{
    // The handlers below capture this lambda by copy, because they run long after this function
    // has returned.
    auto flip = [this](uint32_t &word, uint32_t bit) {
        word ^= bit;
        m_views->updateViewButtons();
    };
    const CommandBinding bindings[] = {
        {cmd::DragDropViewDragDropWindow, [this] {
             // The bit is flipped first, since applyDragDropWindow decides between showing and
             // hiding by its new value.
             prg->ifc->flags1 ^= kDropWindowShown;
             applyDragDropWindow();
         }},
        {cmd::DragDropUseTool, [flip] { flip(prg->cfg->editorFlags, DroppedFilesRun::kTool); }},
        {cmd::DragDropUseValidator, [flip] { flip(prg->cfg->editorFlags, DroppedFilesRun::kValidate); }},
        {cmd::DragDropOptions, [this] {
             if (ready(*this))
                 showDragDropToolDialog(this);
         }},
    };
    m_commands.bind(bindings);
    // A checkable action flips its own tick when triggered. The ticks are therefore set again from
    // the flag words each time the menu opens, and those words remain the truth.
    for (const char *name : {cmd::DragDropViewDragDropWindow, cmd::DragDropUseTool, cmd::DragDropUseValidator})
        m_commands.action(name)->setCheckable(true);
    if (QMenu *menu = m_commands.lazyMenu(cmd::DragAndDropMenu)) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            m_commands.action(cmd::DragDropUseValidator)->setChecked(prg->cfg->editorFlags & DroppedFilesRun::kValidate);
            m_commands.action(cmd::DragDropUseTool)->setChecked(prg->cfg->editorFlags & DroppedFilesRun::kTool);
            m_commands.action(cmd::DragDropViewDragDropWindow)->setChecked(prg->ifc->flags1 & kDropWindowShown);
        });
    }
    // Owned by the form through its QObject parent; no pointer is kept because the lookup goes by
    // name.
    new FormDragDropHost(*this);
}
