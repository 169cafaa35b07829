/*
 * Editor of the path mappings on the options dialog's Path Mapping page: a
 * table of local folders and the URLs a web server serves them under.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/tools/pathmapping.h"

#include <QWidget>

#include <vector>

class QTableWidget;

namespace qx::engine {

class PathMappingEditor final : public QWidget {
public:
    /// Shows the stored mappings.
    explicit PathMappingEditor(QWidget *parent = nullptr);

    void setMappings(const std::vector<tools::PathMapping> &mappings);
    /// The rows as mappings, trimmed; rows left wholly empty are dropped.
    /// Returns an error text naming the first row that cannot be stored
    /// (only one part given, or a tab or line break in it), else empty.
    QString mappings(std::vector<tools::PathMapping> &out) const;

    void addRow();
    void removeCurrentRow();

private:
    // A row holding the two texts; returns its index.
    int appendRow(const QString &folder, const QString &url);

    QTableWidget *m_table;
};

} // namespace qx::engine
