/*
 * LinkListModel: the rows of the results window's Links list, one per link
 * of the current document in the order of its link list, with the texts of
 * the eight columns, the status image and the occurrence the row stands
 * for; sorted by the document's Links sort state (stable, with the column
 * rules of the results lists). The builders beside it make the rows, the
 * status-bar summary and the Links tab's image from a document; nothing
 * here touches a widget.
 */
#pragma once

#include "documents/results/resultsort.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <QVector>

#include <array>
#include <vector>

class EditorLinkStore_Loc;
class fileinfoclass;

namespace linklist {

enum Column { kOrder, kLink, kAbsolute, kStatus, kType, kBytes, kContentType, kComment, kColumnCount };

inline constexpr int32_t kInitialSortState = 33;
inline constexpr int kManyLinks = 500;
inline constexpr int kWaitCursorLinks = 200;
inline constexpr int kManyItemsToClear = 1000;

// Columns: Order, Link, Absolute URL, Status, Type, Bytes, Content-Type,
// Comment (a click on Bytes starts descending).
inline constexpr resultsort::ColumnKey kColumns[] = {{0x2, 3},   {0x8, 9},     {0x10, 17}, {0x20, 33},
                                                     {0x4, 5},   {0x80, 128},  {0x100, 257}, {0x40, 65}};

struct Row {
    std::array<QString, kColumnCount> texts;
    int image = 2;
    EditorLinkStore_Loc *occurrence = nullptr;
};

// The image of a status: 3 bad 0, 4 warning 1, 2 good 3, anything else 2.
int statusImage(int status);
// The rows of the document's links (read and counted by the caller); links
// without a link text are left out, and with onlyBad the good and unchecked
// ones. hasComment tells whether a listed link has a comment.
std::vector<Row> rows(const fileinfoclass &doc, bool onlyBad, bool *hasComment);
// Negative, 0 or positive as a sorts before, with or after b.
int compareRows(const Row &a, const Row &b, int32_t state);
// "[Still checking links...] " (while running), then the counts.
QString summaryText(const fileinfoclass &doc, bool running);
// The Links tab image: 0 bad, 1 warnings, 2 unchecked, 3 good, else 4.
int tabImage(fileinfoclass &doc);

} // namespace linklist

class LinkListModel : public QAbstractTableModel {
public:
    explicit LinkListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(std::vector<linklist::Row> rows);
    void clear() { setRows({}); }
    const linklist::Row &row(int r) const { return m_rows[size_t(r)]; }
    // The occurrence of a row while it still belongs to the shown document's
    // link list; null otherwise.
    EditorLinkStore_Loc *occurrenceAt(int r) const;
    // Stable sort by the state word.
    void sortByState(int32_t state);

    fileinfoclass *tag() const { return m_tag; }
    void setTag(fileinfoclass *doc) { m_tag = doc; }
    void setImages(QVector<QIcon> images) { m_images = std::move(images); }

private:
    std::vector<linklist::Row> m_rows;
    QVector<QIcon> m_images;
    fileinfoclass *m_tag = nullptr;
};
