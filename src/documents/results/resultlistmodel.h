/*
 * ResultListModel: the rows of one list of the results window (a message
 * list, the tag counts, the Open Documents list): per row the caption and
 * sub-item texts, an image and the message or document it stands for. The
 * fill operations replace the rows in one step and sort them with the
 * list's state word; the view only shows the model. Texts are plain text.
 * The model remembers the document it shows (the list's tag), so a fill for
 * the same document can be skipped.
 */
#pragma once

#include "documents/results/resultsort.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <QVector>

#include <optional>

class ResultListModel : public QAbstractTableModel {
public:
    using Row = resultsort::ResultRow;
    using Kind = resultsort::ListKind;

    ResultListModel(Kind kind, QStringList headers, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Kind kind() const { return m_kind; }
    // Replaces every row (one reset of the views).
    void setRows(std::vector<Row> rows);
    void clear() { setRows({}); }
    const Row &row(int r) const { return m_rows[size_t(r)]; }
    const std::vector<Row> &rows() const { return m_rows; }
    // The message or document of a row (null when it has none or the row
    // does not exist).
    msginfoclass *messageAt(int r) const;
    fileinfoclass *documentAt(int r) const;
    // The rows that stand for the document (rows of the Open Documents list).
    QList<int> rowsOfDocument(const fileinfoclass *doc) const;
    // Replaces one row's contents in place.
    void setRow(int r, Row row);
    void removeRowList(const QList<int> &rows);
    void appendRow(Row row);

    // Sorts the rows stably by the state word; selections follow their rows.
    void sortByState(int32_t state);
    // The same as appendRow followed by sortByState, without sorting again
    // the rows that are in order already.
    void insertRowInOrder(Row row, int32_t state);

    // The document the list shows (null: none).
    fileinfoclass *tag() const { return m_tag; }
    void setTag(fileinfoclass *doc) { m_tag = doc; }

    // The pictures the row images stand for (index = image).
    void setImages(QVector<QIcon> images) { m_images = std::move(images); }

private:
    Kind m_kind;
    QStringList m_headers;
    std::vector<Row> m_rows;
    QVector<QIcon> m_images;
    fileinfoclass *m_tag = nullptr;
    // The state word the rows are known to be sorted by.
    std::optional<int32_t> m_sortedBy;
};
