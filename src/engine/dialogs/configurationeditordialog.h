/*
 * The Configuration Editor: the validation modes of the configuration file
 * (name and the message kinds each reports), the message-ID settings (type
 * overrides, IDs and exact texts not reported) and the message flags. Like
 * the options dialog it edits a copy that its opener applies when accepted.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/configurationdata.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QTableWidget;

namespace qx::engine {

class EngineConfiguration;
class MessageIdEditor;

class ConfigurationEditorDialog final : public QDialog {
public:
    /// Applies the accepted copy; returns an error text, empty when done.
    using Apply = std::function<QString()>;

    ConfigurationEditorDialog(EngineConfiguration &copy, Apply apply, QWidget *parent);

    static QString title();
    void accept() override;

    /// Appends a mode named "New mode" that reports every kind.
    void addModeRow();
    void removeCurrentModeRow();

private:
    QWidget *buildModesPage();
    QWidget *buildFlagsPage();
    void appendModeRow(const ValidationMode &mode);
    /// The modes the table holds, or nullopt with error when one has no name
    /// or two share a name.
    std::optional<std::vector<ValidationMode>> modes(QString &error) const;

    EngineConfiguration &m_copy;
    Apply m_apply;
    QTableWidget *m_modes = nullptr;
    MessageIdEditor *m_messageIds = nullptr;
    std::vector<std::pair<QCheckBox *, uint32_t>> m_flags;
};

} // namespace qx::engine
