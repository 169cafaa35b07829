/*
 * The spelling options (PYXSpellCheckW 31000): the list of main dictionaries
 * of the spell checker the editor lends through its two callbacks. The list
 * is read with requests 1024 (count) and the dictionary-name callback, and
 * changed when accepted with 4096 (remove), 8192 (listed?) then 2048 (add),
 * or 512 (clear) when every dictionary was removed; request 2 tells the
 * checker its configuration changed.
 */
#pragma once

#include "engine/engineprivate.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QListWidget;

namespace qx::engine {

class SpellingOptionsDialog final : public QDialog {
public:
    SpellingOptionsDialog(const QStringList &dictionaries, QWidget *parent);

    static QString title();
    /// The list as the user left it.
    QStringList dictionaries() const;

private:
    void addTyped();
    void removeCurrent();

    QListWidget *m_list;
    QLineEdit *m_name;
};

/// Shows the spelling options modal to parent and applies them when
/// accepted. 1 accepted, 0 cancelled; kFail when no dialog can be shown or
/// the editor lent no spell checker (callback 30002 or 30003 missing).
int32_t openSpellingOptions(QWidget *parent);

} // namespace qx::engine
