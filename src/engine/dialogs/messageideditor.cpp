/*
 * Message-ID table: column 0 a spin box with the ID, column 1 a combo box
 * with the type override, column 2 a check box "reported".
 */
#include "engine/dialogs/messageideditor.h"

#include "engine/dialogs/dialoghost.h"
#include "engine_ids.h"
#include "engine/textutil.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <limits>
#include <set>

namespace qx::engine {

namespace {

// Shows message-ID settings as editable rows and reads them back. setData merges the type
// overrides and the disabled IDs into one row per ID, and data() splits the rows into those two
// containers again. The widgets hold the state between the two calls, so nothing reaches a
// configuration until a caller takes the result of data(). Rows are built by appendIdRow, and the
// reading code relies on the cell widgets it puts in each column.
struct TypeChoice {
    int32_t type;
    const char *label;
};
// Default has to stay first: appendIdRow falls back to index 0 for a type that is not listed. The
// rest may be reordered, since each combo entry carries its type as item data.
constexpr std::array<TypeChoice, 5> kTypeChoices{{
    {id::kTypeDefault, "Default"},
    {id::kTypeError, "Error"},
    {id::kTypeWarning, "Warning"},
    {id::kTypeComment, "Comment"},
    {id::kTypeMessage, "Message"},
}};

enum Column { kIdColumn, kTypeColumn, kEnabledColumn, kColumnCount };

} // namespace

MessageIdEditor::MessageIdEditor(QWidget *parent)
    : QWidget(parent), m_ids(new QTableWidget(0, kColumnCount, this)), m_texts(new QListWidget(this))
{
    m_ids->setObjectName(QStringLiteral("messageIds"));
    m_ids->setHorizontalHeaderLabels({QStringLiteral("Message ID"), QStringLiteral("Type"), QStringLiteral("Reported")});
    m_ids->horizontalHeader()->setStretchLastSection(true);
    m_ids->verticalHeader()->hide();
    m_ids->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_texts->setObjectName(QStringLiteral("disabledTexts"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Message IDs with a changed type or not reported:"), this));
    layout->addWidget(m_ids);
    auto *idButtons = new QHBoxLayout;
    QPushButton *addId = namedButton(QStringLiteral("&Add ID"), QStringLiteral("addId"), this);
    QPushButton *removeId = namedButton(QStringLiteral("&Remove ID"), QStringLiteral("removeId"), this);
    idButtons->addWidget(addId);
    idButtons->addWidget(removeId);
    idButtons->addStretch();
    layout->addLayout(idButtons);
    layout->addWidget(new QLabel(QStringLiteral("Messages not reported, by their exact text:"), this));
    layout->addWidget(m_texts);
    auto *textButtons = new QHBoxLayout;
    QPushButton *addText = namedButton(QStringLiteral("Add &Text"), QStringLiteral("addText"), this);
    QPushButton *removeText = namedButton(QStringLiteral("Remove T&ext"), QStringLiteral("removeText"), this);
    textButtons->addWidget(addText);
    textButtons->addWidget(removeText);
    textButtons->addStretch();
    layout->addLayout(textButtons);

    connect(addId, &QPushButton::clicked, this, [this] { addIdRow(); });
    connect(removeId, &QPushButton::clicked, this, [this] { removeCurrentIdRow(); });
    connect(addText, &QPushButton::clicked, this, [this] { addTextRow(); });
    connect(removeText, &QPushButton::clicked, this, [this] { removeCurrentTextRow(); });
}

void MessageIdEditor::appendIdRow(int32_t messageId, int32_t type, bool enabled)
{
    const int row = m_ids->rowCount();
    m_ids->insertRow(row);
    auto *spin = new QSpinBox(m_ids);
    // Set before the value, because a new spin box ends at 99 and would cut an ID such as 34000
    // down to that. The lower bound keeps 0 and negative IDs out.
    spin->setRange(1, std::numeric_limits<int32_t>::max());
    spin->setValue(messageId);
    m_ids->setCellWidget(row, kIdColumn, spin);
    auto *combo = new QComboBox(m_ids);
    for (const TypeChoice &c : kTypeChoices)
        combo->addItem(QString::fromLatin1(c.label), c.type);
    // findData gives -1 for a type with no entry, and max turns that into index 0, Default.
    combo->setCurrentIndex(std::max(0, combo->findData(type)));
    m_ids->setCellWidget(row, kTypeColumn, combo);
    auto *item = new QTableWidgetItem;
    // Leaves out ItemIsEditable, so the cell can be ticked but not typed into.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    m_ids->setItem(row, kEnabledColumn, item);
}

void MessageIdEditor::setData(const MessageIdData &data)
{
    m_ids->setRowCount(0);
    // The ordered set joins both sources without duplicates and gives the sorting. With a Warning
    // override for 5 and 3 and 5 disabled, the rows are 3 (Default, unticked) and 5 (Warning,
    // unticked).
    std::set<int32_t> ids;
    for (const auto &[messageId, type] : data.types)
        ids.insert(messageId);
    ids.insert(data.disabled.begin(), data.disabled.end());
    for (int32_t messageId : ids) {
        const auto type = data.types.find(messageId);
        appendIdRow(messageId, type == data.types.end() ? id::kTypeDefault : type->second, !data.disabled.count(messageId));
    }
    m_texts->clear();
    for (const std::u16string &text : data.disabledTexts) {
        auto *item = new QListWidgetItem(toQString(text), m_texts);
        // List items are not editable by default; without this flag a text could not be corrected
        // in place.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

MessageIdData MessageIdEditor::data() const
{
    MessageIdData out;
    for (int row = 0; row < m_ids->rowCount(); ++row) {
        // The casts are unchecked and depend on appendIdRow having filled both cells; a row added
        // in another way would break them.
        const int32_t messageId = static_cast<QSpinBox *>(m_ids->cellWidget(row, kIdColumn))->value();
        const int32_t type = static_cast<QComboBox *>(m_ids->cellWidget(row, kTypeColumn))->currentData().toInt();
        const bool enabled = m_ids->item(row, kEnabledColumn)->checkState() == Qt::Checked;
        // Clears what an earlier row with the same ID left, so the last row wins as a whole. If 7
        // is listed as Error and again as Default and reported, neither container keeps 7.
        out.types.erase(messageId);
        out.disabled.erase(messageId);
        if (type != id::kTypeDefault)
            out.types[messageId] = type;
        if (!enabled)
            out.disabled.insert(messageId);
    }
    for (int row = 0; row < m_texts->count(); ++row) {
        const QString text = m_texts->item(row)->text().trimmed();
        // The stored text is trimmed and passed through lowerAscii, so it can differ from what the
        // list shows. Blank rows are left out.
        if (!text.isEmpty())
            out.disabledTexts.insert(lowerAscii(toU16String(text)));
    }
    return out;
}

void MessageIdEditor::addIdRow()
{
    int32_t next = 1;
    for (int row = 0; row < m_ids->rowCount(); ++row) {
        const int32_t v = static_cast<QSpinBox *>(m_ids->cellWidget(row, kIdColumn))->value();
        // The largest int32_t has no successor, so that row is skipped to avoid overflow. IDs 3
        // and 10 give 11; 5 together with the maximum gives 6.
        if (v < std::numeric_limits<int32_t>::max())
            next = std::max(next, v + 1);
    }
    // Starts as not reported because data() drops a row with the default type that is reported; a
    // new ID left as it is would otherwise vanish.
    appendIdRow(next, id::kTypeDefault, false);
    m_ids->setCurrentCell(m_ids->rowCount() - 1, kIdColumn);
}

void MessageIdEditor::removeCurrentIdRow()
{
    if (m_ids->currentRow() >= 0)
        m_ids->removeRow(m_ids->currentRow());
}

void MessageIdEditor::addTextRow()
{
    auto *item = new QListWidgetItem(QString(), m_texts);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_texts->setCurrentItem(item);
    m_texts->editItem(item);
}

void MessageIdEditor::removeCurrentTextRow()
{
    // takeItem hands ownership to the caller, hence the delete. With no current row it returns
    // null, and deleting null does nothing.
    delete m_texts->takeItem(m_texts->currentRow());
}

} // namespace qx::engine
