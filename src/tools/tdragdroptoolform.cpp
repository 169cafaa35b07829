/*
 * Lets the user pick the engine tool that is run on dropped files and whether to be asked at each
 * drop. When the dialog is shown, FormShow copies the tools record into members and sets the
 * controls from them; the check box changes the copied flags, and OKBtnClick stores the copies
 * again, so Cancel leaves the record as it was. A single table ties the radio buttons to the tool
 * types, with the button id being the table position. showDragDropToolDialog wraps all this in one
 * modal call.
 */
#include "tools/tdragdroptoolform.h"

#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "core/toolsclass.h"
#include "engine_ids.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct ToolItem {
    const char16_t *caption;
    // Not in step with the table position, so the two must not be mixed: Quick Quote is item 2 but
    // type 11.
    int32_t type; // the engine's tool kind
};

// The row order gives both the order on screen and the button ids. Rows can be moved freely,
// because what gets stored is the type and not the position.
const ToolItem kToolItems[] = {
    {u"Quick &Lowercase", 1},          {u"Quick &Uppercase", 2},        {u"Quick &Quote", 11},
    {u"Quick &Strip HTML Tags", 3},    {u"&Template", 4},               {u"&Convert File Format", 5},
    {u"HTML Ti&dy (with dialog)", 12}, {u"HTML Tidy (&no dialog)", 13},
};

constexpr const char16_t *kHelpTopic = u"draganddrop_defaulttool_dialog.htm";

} // namespace

TDragDropToolForm::TDragDropToolForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"DragDropToolForm"_qs);
    setWindowTitle(u"Drag and Drop Default Tool Select"_qs);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *group = new QGroupBox(u"Default Tool for Drag and Drop"_qs, this);
    auto *groupLayout = new QVBoxLayout(group);
    ToolGroup = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(kToolItems)); ++i) {
        auto *radio = new QRadioButton(QString::fromUtf16(kToolItems[i].caption), group);
        // The id has to be the table position, as toolTypeOfItem uses it as an index.
        ToolGroup->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    ShowDragDropToolDialogCheckBox = new QCheckBox(u"S&how this when files are dropped for tool processing"_qs, this);
    // The click changes one bit of the private flags; the other bits pass through unchanged. The
    // signal is clicked and not toggled, so the setChecked call in FormShow does not come back
    // here.
    connect(ShowDragDropToolDialogCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        m_toolFlags = on ? m_toolFlags | kAskOnDrop : m_toolFlags & ~kAskOnDrop;
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_qs);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Cancel"_qs);
    buttons->button(QDialogButtonBox::Help)->setText(u"Help"_qs);
    // Values are stored before accept() closes the dialog, so a caller that sees result 1 can read
    // the new tool from the record at once.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        // Without this engine entry point the Help button does nothing.
        if (pyx.PYXDisplayHelpW)
            pyx.PYXDisplayHelpW(intptr_t(winId()), qx::engine::id::kHelpTopic, kHelpTopic, 0);
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(ShowDragDropToolDialogCheckBox);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int32_t TDragDropToolForm::toolTypeOfItem(int item)
{
    // The range test also covers -1, the id a button group reports when nothing is checked, so "no
    // choice" turns into type -1.
    return item >= 0 && item < int(std::size(kToolItems)) ? kToolItems[item].type : -1;
}

void TDragDropToolForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TDragDropToolForm::FormShow()
{
    if (!prg || !prg->tools)
        return;
    const toolsclass &tools = *prg->tools;
    m_toolType = tools.dragAndDropTool;
    m_toolFlags = tools.toolFlags;
    m_lastToolFile = tools.lastToolFile;
    m_lastValidateToolFile = tools.lastValidateToolFile;
    ShowDragDropToolDialogCheckBox->setChecked(m_toolFlags & kAskOnDrop);
    // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted while
    // the buttons are set. A stored type that is not in the table leaves them all unchecked.
    ToolGroup->setExclusive(false);
    for (QAbstractButton *b : ToolGroup->buttons())
        b->setChecked(toolTypeOfItem(ToolGroup->id(b)) == m_toolType);
    ToolGroup->setExclusive(true);
}

void TDragDropToolForm::OKBtnClick()
{
    if (!prg || !prg->tools)
        return;
    // The type is read from the buttons at this point; clicking a radio button does not change
    // m_toolType.
    m_toolType = toolTypeOfItem(ToolGroup->checkedId());
    toolsclass &tools = *prg->tools;
    tools.dragAndDropTool = m_toolType;
    tools.toolFlags = m_toolFlags;
    tools.lastToolFile = m_lastToolFile;
    tools.lastValidateToolFile = m_lastValidateToolFile;
}

int showDragDropToolDialog(QWidget *owner)
{
    TDragDropToolForm form(owner);
    if (owner)
        form.move(owner->window()->geometry().center() - QPoint(form.width() / 2, form.height() / 2));
    // Any way out other than OK, the Esc key included, ends as a rejection and returns 2.
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
