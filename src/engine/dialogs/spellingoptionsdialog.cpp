/*
 * Spelling options: a list, a name field and Add / Remove / Remove All.
 */
#include "engine/dialogs/spellingoptionsdialog.h"

#include "engine/dialogs/dialoghost.h"
#include "engine_ids.h"
#include "engine/programstate.h"
#include "engine/textutil.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::engine {

namespace {

/// A count the checker answers beyond this is not believed.
constexpr int32_t kMaxDictionaries = 1000;
constexpr int32_t kMainDictionaryNames = 1;

// Asks one callback for the number of names and the other for each name by index. A null name is
// skipped, so a count of 3 with no name at index 1 gives a list of two. fromUtf16 copies the
// characters, so the list does not depend on the callback's buffer afterwards.
QStringList readDictionaries(PyxSpellingCallback spelling, PyxDictionaryNameCallback names)
{
    QStringList out;
    const intptr_t count = spelling(u"", id::kSpellDictionaryCount);
    // A count of 5000 stops after 1000 names, and a zero or negative count reads none.
    for (int32_t i = 0; i < count && i < kMaxDictionaries; ++i)
        if (const char16_t *name = names(kMainDictionaryNames, i))
            out << QString::fromUtf16(name);
    return out;
}

// Sends the checker the differences between the two lists. From A, B to B, C it removes A, leaves
// B alone, adds C if the checker does not know it yet, and finally reports the change.
void applyDictionaries(PyxSpellingCallback spelling, const QStringList &before, const QStringList &after)
{
    // List equality includes order. Removing a name and adding it again at the end therefore
    // counts as a change: nothing is removed or added, but kSpellConfigChanged is still sent.
    if (before == after)
        return;
    // An empty result is sent as one clear request instead of a removal per name.
    if (after.isEmpty()) {
        spelling(u"", id::kSpellClearDictionaries);
    } else {
        for (const QString &name : before)
            if (!after.contains(name))
                spelling(toU16String(name).c_str(), id::kSpellRemoveDictionary);
        for (const QString &name : after)
            if (!before.contains(name) && spelling(toU16String(name).c_str(), id::kSpellIsDictionary) == 0)
                spelling(toU16String(name).c_str(), id::kSpellAddDictionary);
    }
    // Comes last, once the removals and additions have been made.
    spelling(u"", id::kSpellConfigChanged);
}

} // namespace

QString SpellingOptionsDialog::title() { return QStringLiteral("Spelling Options"); }

SpellingOptionsDialog::SpellingOptionsDialog(const QStringList &dictionaries, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_name(new QLineEdit(this))
{
    setWindowTitle(title());
    m_list->setObjectName(QStringLiteral("dictionaries"));
    m_list->addItems(dictionaries);
    m_name->setObjectName(QStringLiteral("dictionaryName"));

    QPushButton *add = namedButton(QStringLiteral("&Add"), QStringLiteral("add"), this);
    QPushButton *remove = namedButton(QStringLiteral("&Remove"), QStringLiteral("remove"), this);
    QPushButton *removeAll = namedButton(QStringLiteral("Remove A&ll"), QStringLiteral("removeAll"), this);
    connect(add, &QPushButton::clicked, this, [this] { addTyped(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeCurrent(); });
    // Empties the list widget and nothing more; the checker is told after OK, so Cancel still
    // undoes it.
    connect(removeAll, &QPushButton::clicked, m_list, &QListWidget::clear);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(add);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(remove);
    listButtons->addWidget(removeAll);
    listButtons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Main dictionaries:"), this));
    layout->addWidget(m_list);
    layout->addLayout(listButtons);
    layout->addLayout(nameRow);
    layout->addWidget(buttons);
}

QStringList SpellingOptionsDialog::dictionaries() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

// Ignores blank input and names already listed, comparing with case, so "English" and "english"
// can both be present. A refused duplicate stays in the field for correction; an accepted name
// clears it.
void SpellingOptionsDialog::addTyped()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || dictionaries().contains(name))
        return;
    m_list->addItem(name);
    m_name->clear();
}

void SpellingOptionsDialog::removeCurrent()
{
    // The list gives up ownership in takeItem, so the item is deleted here; with no current row
    // that is a harmless delete of null.
    delete m_list->takeItem(m_list->currentRow());
}

// Reads the dictionaries through the host's callbacks, lets the dialog edit that list, and sends
// the differences back after OK. Answers 1 when accepted, 0 when cancelled and kFail when no
// window can be shown or a callback is not set.
int32_t openSpellingOptions(QWidget *parent)
{
    if (!canShowDialogs())
        return id::kFail;
    const PyxSpellingCallback spelling = ProgramState::instance().spellingCallback();
    const PyxDictionaryNameCallback names = ProgramState::instance().dictionaryCallback();
    // Both callbacks are needed before the dialog opens: one gives the count and takes the
    // changes, the other gives the names.
    if (!spelling || !names)
        return id::kFail;
    // Kept unchanged while the dialog is open, as applyDictionaries needs the starting list to
    // work out what was removed and added.
    const QStringList before = readDictionaries(spelling, names);
    SpellingOptionsDialog dialog(before, parent);
    if (runModal(dialog) != 1)
        return 0;
    applyDictionaries(spelling, before, dialog.dictionaries());
    return 1;
}

} // namespace qx::engine
