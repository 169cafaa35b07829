/*
 * Path mapping table: column 0 the local folder, column 1 the URL, both
 * edited in place.
 */
#include "engine/dialogs/pathmappingeditor.h"

#include "engine/dialogs/dialoghost.h"
#include "engine/pathmappingstore.h"
#include "engine/textutil.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::engine {

namespace {

// Edits pairs of local folder and URL in a two-column table. The constructor fills the table from
// readPathMappings, and mappings() later checks the rows and hands them to the caller; writing
// them back to the store is not done here. The table is the one place where edits live, so closing
// the window without calling mappings() discards them.
enum Column { kFolderColumn, kUrlColumn, kColumnCount };

// A cell without an item reads as empty text. Trimming here means the empty checks and the stored
// values in mappings() see the same string.
QString cellText(const QTableWidget &table, int row, int column)
{
    const QTableWidgetItem *item = table.item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

PathMappingEditor::PathMappingEditor(QWidget *parent) : QWidget(parent), m_table(new QTableWidget(0, kColumnCount, this))
{
    m_table->setObjectName(QStringLiteral("pathMappings"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Local folder"), QStringLiteral("URL")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    QPushButton *add = namedButton(QStringLiteral("&Add Mapping"), QStringLiteral("addMapping"), this);
    QPushButton *remove = namedButton(QStringLiteral("&Remove Mapping"), QStringLiteral("removeMapping"), this);
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeCurrentRow(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Local folders and the URLs a web server serves them under (used to preview and map links):"),
        this));
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    setMappings(readPathMappings());
}

void PathMappingEditor::setMappings(const std::vector<tools::PathMapping> &mappings)
{
    m_table->setRowCount(0);
    for (const tools::PathMapping &m : mappings)
        appendRow(toQString(m.folder), toQString(m.url));
}

// Puts an item in both cells even when the texts are empty, because addRow passes the folder item
// straight to editItem.
int PathMappingEditor::appendRow(const QString &folder, const QString &url)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, kFolderColumn, new QTableWidgetItem(folder));
    m_table->setItem(row, kUrlColumn, new QTableWidgetItem(url));
    return row;
}

// Stops at the first bad row and then leaves the rows before it in out, so out is a full result
// only when the returned text is empty.
QString PathMappingEditor::mappings(std::vector<tools::PathMapping> &out) const
{
    out.clear();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QString folder = cellText(*m_table, row, kFolderColumn);
        const QString url = cellText(*m_table, row, kUrlColumn);
        // Has to come before the next test, which would otherwise report a row just added and left
        // blank as incomplete.
        if (folder.isEmpty() && url.isEmpty())
            continue;
        // The number in the message is the table row counted from 1, blank rows included: with a
        // blank first row and a half-filled second, the text names mapping 2.
        if (folder.isEmpty() || url.isEmpty())
            return QStringLiteral("Path mapping %1 needs both a local folder and a URL.").arg(row + 1);
        tools::PathMapping mapping{toU16String(folder), toU16String(url)};
        // Runs on trimmed text, so a tab at either end is already gone and just one inside the
        // text is reported.
        if (!tools::fitsPathMappingsText(mapping.folder) || !tools::fitsPathMappingsText(mapping.url))
            return QStringLiteral("Path mapping %1 cannot hold a tab or a line break.").arg(row + 1);
        out.push_back(std::move(mapping));
    }
    return {};
}

void PathMappingEditor::addRow()
{
    const int row = appendRow({}, {});
    m_table->setCurrentCell(row, kFolderColumn);
    // Opens the folder cell for typing at once, so a new mapping needs no extra click.
    m_table->editItem(m_table->item(row, kFolderColumn));
}

void PathMappingEditor::removeCurrentRow()
{
    // currentRow is -1 when nothing is selected, and the button then does nothing.
    if (m_table->currentRow() >= 0)
        m_table->removeRow(m_table->currentRow());
}

} // namespace qx::engine
