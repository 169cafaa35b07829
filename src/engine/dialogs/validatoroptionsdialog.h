/*
 * The Validator Engine Options dialog: one page per group of engine options,
 * listed on the left, each page built from a table of option rows. The
 * dialog edits a copy of the configuration (see EngineConfiguration::
 * assignFrom); its opener copies the values back only when it is accepted.
 * Options files can be imported into the copy and the copy exported.
 */
#pragma once

#include "engine/engineprivate.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QFormLayout;
class QListWidget;
class QStackedWidget;
class QVBoxLayout;

namespace qx::engine {

class EngineConfiguration;
class MessageIdEditor;
class PathMappingEditor;
struct OptionRow;

class ValidatorOptionsDialog final : public QDialog {
public:
    /// Applies the accepted copy; returns an error text, empty when done.
    using Apply = std::function<QString()>;

    /// copy must outlive the dialog. page: a page bit (0 the first page).
    ValidatorOptionsDialog(EngineConfiguration &copy, int32_t page, Apply apply, QWidget *parent);

    /// The title every instance carries.
    static QString title();
    /// The page shown for a page bit: the lowest bit that names a page, else the first page.
    static int32_t pageFor(int32_t page);

    void accept() override;

private:
    struct Binding {
        std::function<void()> load;  ///< copy -> widget
        std::function<void()> store; ///< widget -> copy
    };
    /// Where a page's rows go: check boxes and buttons in a column, labelled
    /// fields in a form below them.
    struct RowPlace {
        QWidget *page;
        QVBoxLayout *column;
        QFormLayout *form;
    };
    using RowBuilder = void (ValidatorOptionsDialog::*)(const RowPlace &, const OptionRow &);

    QWidget *buildPage(int32_t pageBit);
    void addRows(QWidget *page, int32_t pageBit);
    // One builder per row kind: a widget plus its binding.
    void addFlag(const RowPlace &place, const OptionRow &row);
    void addMessageFlags(const RowPlace &place, const OptionRow &row);
    void addNumber(const RowPlace &place, const OptionRow &row);
    void addNumberChoice(const RowPlace &place, const OptionRow &row);
    void addText(const RowPlace &place, const OptionRow &row); // Text and Password
    void addTextChoice(const RowPlace &place, const OptionRow &row);
    void addProxyMode(const RowPlace &place, const OptionRow &row);
    void addMessageIds(const RowPlace &place, const OptionRow &row);
    void addPathMappings(const RowPlace &place, const OptionRow &row);
    void addDictionaries(const RowPlace &place, const OptionRow &row);
    void addFlagBox(const RowPlace &place, int32_t word, uint32_t bit, const QString &text);
    void mirrorTwins(QCheckBox *box);
    void loadAll();
    void storeAll();
    void importFile();
    void exportFile();
    void openDictionaries();

    EngineConfiguration &m_copy;
    Apply m_apply;
    QListWidget *m_pageList;
    QStackedWidget *m_stack;
    MessageIdEditor *m_messageIds = nullptr;
    PathMappingEditor *m_pathMappings = nullptr;
    std::vector<Binding> m_bindings;
};

} // namespace qx::engine
