/*
 * The small dialog of the Pretty Print/Fix tool with dialog: the user picks
 * the HTML Tidy profile for this run. It is modal to the window the caller
 * names and always runs on the GUI thread, also when the tool runs on a
 * worker thread (a batch run).
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/tools/tidyprofiles.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace qx::engine::tools {

class TidyProfileDialog final : public QDialog {
public:
    TidyProfileDialog(const std::vector<TidyProfile> &profiles, size_t current, QWidget *parent);

    size_t chosenProfile() const;

private:
    void showHint(int index);

    const std::vector<TidyProfile> &m_profiles;
    QComboBox *m_combo = nullptr;
    QLabel *m_hint = nullptr;
};

/// What the choice came to.
struct ProfileChoice {
    bool cancelled = false;
    size_t profile = 0; ///< index into the profiles
};

/// Finds the dialog's parent on the GUI thread (null: none).
using ParentLookup = std::function<QWidget *()>;

/// Shows the dialog over the parent that lookup finds and waits for it.
/// Without a widget application nothing is shown and current is kept.
ProfileChoice chooseTidyProfile(const ParentLookup &lookup, const std::vector<TidyProfile> &profiles, size_t current);

} // namespace qx::engine::tools
