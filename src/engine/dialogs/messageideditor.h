/*
 * Editor of a configuration's message-ID settings, shared by the options
 * dialog and the configuration editor: a table of message IDs with their
 * type override and whether they are reported, and a list of exact message
 * texts that are not reported.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/configurationdata.h"

#include <QWidget>

class QListWidget;
class QTableWidget;

namespace qx::engine {

class MessageIdEditor final : public QWidget {
public:
    explicit MessageIdEditor(QWidget *parent = nullptr);

    /// Shows data (rows sorted by ID).
    void setData(const MessageIdData &data);
    /// What the widgets hold. An ID listed twice takes its last row; a row
    /// that changes nothing (default type, enabled) is dropped.
    MessageIdData data() const;

    /// Appends a row for a new ID (1, or one above the largest listed).
    void addIdRow();
    void removeCurrentIdRow();
    void addTextRow();
    void removeCurrentTextRow();

private:
    void appendIdRow(int32_t messageId, int32_t type, bool enabled);

    QTableWidget *m_ids;
    QListWidget *m_texts;
};

} // namespace qx::engine
