/*
 * TargetListModel: the rows of the Batch Wizard's target list view, with
 * the columns "Target", "Proc", "Flags", "Results" and "Full Target". A
 * target of the wizard's list owns at most one row (its list entry points at
 * it); the row keeps the texts the view shows, written from the target by
 * BatchWizTargetClass::updateListItem, so painting and sorting never
 * recompute them. The view itself is the window's.
 *
 * The view is sorted by the wizard option sortCode (33 initially): bit 0
 * ascending; 0x2 kind and caption, 0x4 Proc, 0x8 Flags, 0x10 Results, 0x20
 * the targets' own order. Captions, Proc and Flags compare by the user's
 * locale with case; their collation keys are made once per text, so sorting
 * 100,000 rows again by another column costs little.
 *
 * UI thread only.
 */
#pragma once

#include "batch/targets/batchwiztargetclass.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One row of the view.
struct TargetListRow {
    BatchWizTargetClass *target = nullptr; // the item's data
    QString texts[5];                      // caption and the four sub-items
    int32_t icon = -1;
    int rank = 0;                          // the target's kind rank with the caption
    int position = -1;                     // the row's index in the model
    // Collation keys of the caption, Proc and Flags texts; made on demand,
    // dropped when their text changes.
    std::optional<QCollatorSortKey> keys[3];
};

class TargetListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kColumnTarget, kColumnProc, kColumnFlags, kColumnResults, kColumnFullTarget, kColumnCount };
    // data(): the row's target (as a pointer in a QVariant) and icon index.
    static constexpr int kTargetRole = Qt::UserRole + 1;
    static constexpr int kIconIndexRole = Qt::UserRole + 2;

    // Flags of BatchWizTargetClass::updateListItem.
    static constexpr uint32_t kRowMake = 0x1;      // delete the old row, add a new one
    static constexpr uint32_t kRowDelete = 0x2;
    static constexpr uint32_t kRowRewrite = 0x4;   // rewrite in place, or make the row
    static constexpr uint32_t kRowSort = 0x8;      // re-sort afterwards
    static constexpr uint32_t kRowProc = 0x10;     // only the Proc text
    static constexpr uint32_t kRowFlags = 0x20;    // only the Flags text
    static constexpr uint32_t kRowNoPage = 0x40;   // do not switch to the target list page
    static constexpr uint32_t kRowSortLater = 0x80; // a new row of kRowRewrite waits for kRowSort
    static constexpr uint32_t kRowResults = 0x100; // only the Results text

    // Flags of refreshTargetListView.
    static constexpr uint32_t kRefreshAll = 0x1;
    static constexpr uint32_t kRefreshResults = 0x2;
    // Flag of sortTargetListView: adjust the sort code for a clicked column.
    static constexpr uint32_t kSortClicked = 0x1;

    // Sort-code bits.
    static constexpr int32_t kSortAscending = 0x1;
    static constexpr int32_t kSortKind = 0x2;
    static constexpr int32_t kSortProc = 0x4;
    static constexpr int32_t kSortFlags = 0x8;
    static constexpr int32_t kSortResults = 0x10;
    static constexpr int32_t kSortTargets = 0x20;

    explicit TargetListModel(QObject *parent = nullptr);
    // Detaches every row from its target.
    ~TargetListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // ---- rows ----
    int count() const { return int(m_rows.size()); }
    TargetListRow *rowAt(int index) const;
    BatchWizTargetClass *targetAt(int index) const;
    // A new last row for the target (texts empty).
    TargetListRow *appendRow(BatchWizTargetClass *target);
    // Removes and deletes a row of this model.
    void removeRow(TargetListRow *row);
    // Tells the views that columns first..last of a row changed.
    void rowChanged(TargetListRow *row, int firstColumn, int lastColumn);
    // Sets one text of a row, dropping its collation key.
    static void setRowText(TargetListRow &row, int column, QString text);
    // Removes every row, clearing the targets' row pointers first.
    void detachAll();
    // Removes the rows whose target was set to null (detachTargetListItems).
    void dropDetachedRows();
    // Runs work that adds or rewrites many rows, telling the views once, as
    // a reset, at the end.
    template <class Work>
    void bulkUpdate(Work &&work)
    {
        beginResetModel();
        m_bulk = true;
        try {
            work();
        } catch (...) {
            m_bulk = false;
            endResetModel();
            throw;
        }
        m_bulk = false;
        endResetModel();
    }

    // ---- sorting ----
    // The sort code in force: the wizard option when the program object
    // exists, else the model's own.
    int32_t sortCode() const;
    void setSortCode(int32_t code);
    // Sorts the rows by the code (stable: equal rows keep their order).
    void sortRows(int32_t code);
    // Puts the rows in the given order, a permutation of this model's rows.
    void reorderRows(const std::vector<TargetListRow *> &order);
    // Asks the window to show the page of the view (before a row change).
    void requestPage() { emit pageRequested(); }

signals:
    void pageRequested();

private:
    const QCollatorSortKey &keyOf(TargetListRow &row, int slot);
    // Sorts copies of the rows' keys (each with its row's position), then
    // puts the rows in that order.
    template <class Entry, class Compare>
    void sortEntries(std::vector<Entry> &entries, bool ascending, Compare compare);
    // Puts the rows in order: order[i] is the old position of new row i.
    void applyOrder(const std::vector<int> &order);
    void renumberFrom(size_t first);

    std::vector<std::unique_ptr<TargetListRow>> m_rows;
    QCollator m_collator;
    QHash<QString, QCollatorSortKey> m_sharedKeys; // keys of Proc and Flags texts
    bool m_bulk = false;
    int32_t m_sortCode = 33;
};

// The list view's compare function: first matching sort-code bit; 0 when
// none. Descending order swaps the operands.
int compareTargetListItems(const TargetListRow &item1, const TargetListRow &item2, int32_t code);

// Deletes the row of every target that has one and clears its row and view.
void detachTargetListItems(BatchTargetList *list);
// kRefreshAll: every target's row rewritten (made when missing), then the
// view re-sorted; kRefreshResults: only the Results texts, re-sorting when
// the view is sorted by them.
void refreshTargetListView(BatchTargetList *list, TargetListModel *view, uint32_t refreshFlags);
// Sorts the view; with kSortClicked the code first follows the clicked
// column (0 to 4): the same column reverses the direction, another takes
// its code. -1 for kSortClicked without a column, else 0.
int sortTargetListView(TargetListModel *view, int column, uint32_t sortFlags);
