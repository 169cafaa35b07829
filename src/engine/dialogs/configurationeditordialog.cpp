/*
 * Three tabs: "Validation Modes" (a table), "Message IDs" (MessageIdEditor)
 * and "Flags" (one check box per message flag of word 1007).
 */
#include "engine/dialogs/configurationeditordialog.h"

#include "engine/dialogs/dialoghost.h"
#include "engine/dialogs/messageideditor.h"
#include "engine_ids.h"
#include "engine/engineconfiguration.h"
#include "engine/messageflags.h"
#include "engine/textutil.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace qx::engine {

namespace {

// Index c in the array below stands for table column c + 1, as column 0 holds the name.
// appendModeRow and modes() both rely on this, so a new kind needs only a new entry.
struct KindColumn {
    int32_t kind;
    const char *title;
};
// Columns 1.. of the modes table.
constexpr std::array<KindColumn, 4> kKindColumns{{
    {id::kMsgKindError, "Errors"},
    {id::kMsgKindWarning, "Warnings"},
    {id::kMsgKindMessage, "Messages"},
    {id::kMsgKindComment, "Comments"},
}};

constexpr const char *kNewModeName = "New mode";

} // namespace

QString ConfigurationEditorDialog::title() { return QStringLiteral("PYX Quillox Pro Configuration Editor"); }

// Keeps a reference to copy, which must outlive the dialog. The pages are filled from it once,
// here; later edits live in the widgets alone until accept() writes them back.
ConfigurationEditorDialog::ConfigurationEditorDialog(EngineConfiguration &copy, Apply apply, QWidget *parent)
    : QDialog(parent), m_copy(copy), m_apply(std::move(apply))
{
    setWindowTitle(title());
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(buildModesPage(), QStringLiteral("Validation Modes"));
    m_messageIds = new MessageIdEditor(tabs);
    m_messageIds->setData(m_copy.messageIdData());
    tabs->addTab(m_messageIds, QStringLiteral("Message IDs"));
    tabs->addTab(buildFlagsPage(), QStringLiteral("Flags"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() is virtual, so OK runs the override below with its checks, whereas Cancel goes
    // straight to QDialog::reject and writes nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

QWidget *ConfigurationEditorDialog::buildModesPage()
{
    auto *page = new QWidget(this);
    m_modes = new QTableWidget(0, int(kKindColumns.size()) + 1, page);
    m_modes->setObjectName(QStringLiteral("modes"));
    QStringList headers{QStringLiteral("Name")};
    for (const KindColumn &k : kKindColumns)
        headers << QString::fromLatin1(k.title);
    m_modes->setHorizontalHeaderLabels(headers);
    m_modes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_modes->verticalHeader()->hide();
    // appendModeRow works on m_modes, so the table must have been created before this loop.
    for (const ValidationMode &mode : m_copy.configurationData().modes)
        appendModeRow(mode);

    QPushButton *add = namedButton(QStringLiteral("&Add Mode"), QStringLiteral("addMode"), page);
    QPushButton *remove = namedButton(QStringLiteral("&Remove Mode"), QStringLiteral("removeMode"), page);
    connect(add, &QPushButton::clicked, this, [this] { addModeRow(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeCurrentModeRow(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_modes);
    layout->addLayout(buttons);
    return page;
}

QWidget *ConfigurationEditorDialog::buildFlagsPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    const uint32_t word = uint32_t(m_copy.getFlagWord(id::kFlagsMessages).value);
    // Walks all 32 bits: shifting 0x80000000 once more gives 0 in unsigned arithmetic, which ends
    // the loop.
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (!(kKnownMessageFlags & bit))
            continue;
        auto *box = new QCheckBox(toQString(describeMessageFlag(bit)), page);
        // The name joins the flag word's number and the bit in hexadecimal: bit 16 of word 1007 is
        // "flag1007_10".
        box->setObjectName(QStringLiteral("flag%1_%2").arg(id::kFlagsMessages).arg(bit, 0, 16));
        box->setChecked(word & bit);
        layout->addWidget(box);
        // accept() writes back only the bits recorded here, so bits outside kKnownMessageFlags get
        // no box and are not set by this dialog.
        m_flags.emplace_back(box, bit);
    }
    layout->addStretch();
    return page;
}

// Fills every cell of the new row with an item, which modes() depends on: it uses item() without
// testing for null.
void ConfigurationEditorDialog::appendModeRow(const ValidationMode &mode)
{
    const int row = m_modes->rowCount();
    m_modes->insertRow(row);
    m_modes->setItem(row, 0, new QTableWidgetItem(toQString(mode.name)));
    for (size_t c = 0; c < kKindColumns.size(); ++c) {
        auto *item = new QTableWidgetItem;
        // Without Qt::ItemIsEditable the cell takes a check mark but no typed text. The name item
        // keeps the default flags and can be edited.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState((mode.reportKinds & reportBit(kKindColumns[c].kind)) ? Qt::Checked : Qt::Unchecked);
        m_modes->setItem(row, int(c) + 1, item);
    }
}

// Adding twice without renaming gives two rows called "New mode", which modes() refuses when OK is
// pressed.
void ConfigurationEditorDialog::addModeRow()
{
    ValidationMode mode{toU16String(QString::fromLatin1(kNewModeName)), 0};
    for (const KindColumn &k : kKindColumns)
        mode.reportKinds |= reportBit(k.kind);
    appendModeRow(mode);
    m_modes->setCurrentCell(m_modes->rowCount() - 1, 0);
}

void ConfigurationEditorDialog::removeCurrentModeRow()
{
    // currentRow() is -1 when no cell is current. The last row may be removed as well; modes()
    // reports the empty table later.
    if (m_modes->currentRow() >= 0)
        m_modes->removeRow(m_modes->currentRow());
}

// Reads the rows from top to bottom and stops at the first problem, so error names one fault at a
// time. It leaves m_copy alone, which lets accept() check everything before changing anything.
std::optional<std::vector<ValidationMode>> ConfigurationEditorDialog::modes(QString &error) const
{
    std::vector<ValidationMode> out;
    for (int row = 0; row < m_modes->rowCount(); ++row) {
        ValidationMode mode;
        mode.name = toU16String(m_modes->item(row, 0)->text().trimmed());
        if (mode.name.empty()) {
            error = QStringLiteral("Every validation mode needs a name.");
            return std::nullopt;
        }
        // Compares with the rows already taken, ignoring case, so "Full" and "full" count as the
        // same name.
        for (const ValidationMode &seen : out)
            if (equalsNoCase(seen.name, mode.name)) {
                error = QStringLiteral("The validation mode name \"%1\" is used more than once.").arg(toQString(mode.name));
                return std::nullopt;
            }
        for (size_t c = 0; c < kKindColumns.size(); ++c)
            if (m_modes->item(row, int(c) + 1)->checkState() == Qt::Checked)
                mode.reportKinds |= reportBit(kKindColumns[c].kind);
        out.push_back(std::move(mode));
    }
    if (out.empty()) {
        error = QStringLiteral("The configuration needs at least one validation mode.");
        return std::nullopt;
    }
    return out;
}

// The modes are checked first, so a bad table leaves m_copy untouched. Only then are modes,
// message-ID settings and flags written to it, and m_apply runs last because it needs the finished
// copy.
void ConfigurationEditorDialog::accept()
{
    QString error;
    auto edited = modes(error);
    if (edited) {
        m_copy.setModes(std::move(*edited));
        m_copy.setMessageIdData(m_messageIds->data());
        for (const auto &[box, bit] : m_flags)
            m_copy.setFlag(id::kFlagsMessages, bit, box->isChecked());
        // With no m_apply set, the error stays empty and the dialog closes as accepted.
        error = m_apply ? m_apply() : QString();
    }
    // The dialog stays open with the edits still in its widgets. If m_apply failed, m_copy already
    // holds them, and the next OK writes them again.
    if (!error.isEmpty()) {
        QMessageBox::warning(this, title(), error);
        return;
    }
    QDialog::accept();
}

} // namespace qx::engine
