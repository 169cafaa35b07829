/*
 * Builds the modal form in which the user enters a search or replace request, then reports the
 * button pressed and the values entered. The constructor fills the widgets from the given
 * arguments and leaves the replace-only ones null in find mode, so code that reads them tests for
 * null. The button handlers end in finish, which records the choice and closes the dialog; run
 * returns that choice, and args then reads the widgets. No search takes place here.
 */
#include "mainwindow/search/findreplacedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

// A function-local static, so the hook is constructed on first use and shared by all dialogs.
// While it is empty, run opens the dialog modally.
FindReplaceDialog::Hook &hook()
{
    static FindReplaceDialog::Hook h;
    return h;
}

// The text is set after the items because QComboBox puts its first item into the edit field when
// items are added to an empty list. NoInsert keeps Enter from adding to the list, and without a
// completer the text stays as typed instead of being completed to an older entry.
QComboBox *historyCombo(const QStringList &items, const QString &text)
{
    auto *combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setMinimumContentsLength(30);
    combo->addItems(items);
    combo->setEditText(text);
    return combo;
}

// Two exclusive choices in a titled box.
std::pair<QRadioButton *, QRadioButton *> choiceBox(QLayout *into, const QString &title, const QString &first,
                                                    const QString &second, bool secondChecked)
{
    // Radio buttons with the same parent exclude each other, so the group box keeps this pair
    // independent of the other pairs in the dialog.
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    auto *a = new QRadioButton(first);
    auto *b = new QRadioButton(second);
    layout->addWidget(a);
    layout->addWidget(b);
    (secondChecked ? b : a)->setChecked(true);
    into->addWidget(box);
    return {a, b};
}

} // namespace

void FindReplaceDialog::setHookForTests(Hook h) { hook() = std::move(h); }

FindReplaceDialog::FindReplaceDialog(QWidget *owner, bool replace, const SearchArgs &args,
                                     const QString &searchText, const QStringList &searchHistory,
                                     const QStringList &replaceHistory)
    : QDialog(owner)
{
    setWindowTitle(replace ? u"Replace Text"_qs : u"Find Text"_qs);
    setObjectName(replace ? u"ReplaceTextDialog"_qs : u"FindTextDialog"_qs);
    auto *main = new QVBoxLayout(this);
    auto *texts = new QFormLayout;
    searchCombo = historyCombo(searchHistory, searchText);
    texts->addRow(u"&Text to find:"_qs, searchCombo);
    if (replace) {
        replaceCombo = historyCombo(replaceHistory, replaceHistory.value(0));
        texts->addRow(u"&Replace with:"_qs, replaceCombo);
    }
    main->addLayout(texts);

    auto *options = new QGroupBox(u"Options"_qs);
    auto *optionRows = new QVBoxLayout(options);
    caseBox = new QCheckBox(u"&Case sensitive"_qs);
    wordsBox = new QCheckBox(u"&Whole words only"_qs);
    regexBox = new QCheckBox(u"Regular e&xpressions"_qs);
    wrapBox = new QCheckBox(u"Wra&p around"_qs);
    caseBox->setChecked(args.options.caseSensitive);
    wordsBox->setChecked(args.options.wholeWords);
    regexBox->setChecked(args.options.regularExpression);
    wrapBox->setChecked(args.wrap);
    for (QCheckBox *box : {caseBox, wordsBox, regexBox, wrapBox})
        optionRows->addWidget(box);
    auto *choices = new QHBoxLayout;
    choices->addWidget(options);
    std::tie(forwardButton, backwardButton) =
        choiceBox(choices, u"Direction"_qs, u"&Forward"_qs, u"&Backward"_qs, args.backward);
    std::tie(fromCursorButton, fromStartButton) =
        choiceBox(choices, u"Origin"_qs, u"From c&ursor"_qs, u"&Entire scope"_qs, args.fromStart);
    if (replace)
        std::tie(globalButton, selectionButton) =
            choiceBox(choices, u"Scope"_qs, u"&Global"_qs, u"&Selected text"_qs, args.selectionOnly);
    main->addLayout(choices);

    auto *buttons = new QDialogButtonBox;
    findButton = buttons->addButton(replace ? u"&Replace"_qs : u"&Find"_qs, QDialogButtonBox::AcceptRole);
    findButton->setDefault(true);
    connect(findButton, &QPushButton::clicked, this, [this, replace] { finish(replace ? kReplace : kFind); });
    if (replace) {
        replaceAllButton = buttons->addButton(u"Replace &All"_qs, QDialogButtonBox::AcceptRole);
        connect(replaceAllButton, &QPushButton::clicked, this, [this] { finish(kReplaceAll); });
    }
    cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    connect(cancelButton, &QPushButton::clicked, this, [this] { finish(kCancelled); });
    main->addWidget(buttons);
    auto enable = [this] { findButton->setEnabled(!searchCombo->currentText().isEmpty()); };
    connect(searchCombo, &QComboBox::editTextChanged, this, enable);
    // Called once by hand, since the combo got its text before the signal was connected.
    enable();
    searchCombo->lineEdit()->selectAll();
    searchCombo->setFocus();
}

// An empty search text leaves the dialog open unless the user cancels. The check also covers
// Replace All, whose button stays enabled without a text.
void FindReplaceDialog::finish(Choice choice)
{
    if (choice != kCancelled && searchCombo->currentText().isEmpty())
        return;
    m_choice = choice;
    done(choice == kCancelled ? QDialog::Rejected : QDialog::Accepted);
}

// Escape and the window's close box reject the dialog without going through finish, so the choice
// is reset to kCancelled beforehand.
FindReplaceDialog::Choice FindReplaceDialog::run()
{
    m_choice = kCancelled;
    if (hook())
        hook()(*this);
    else
        exec();
    return m_choice;
}

// In find mode the replace widgets are null: the replace text is then empty and selectionOnly
// false.
SearchArgs FindReplaceDialog::args() const
{
    SearchArgs a;
    a.searchText = searchCombo->currentText();
    a.replaceText = replaceCombo ? replaceCombo->currentText() : QString();
    a.options.caseSensitive = caseBox->isChecked();
    a.options.wholeWords = wordsBox->isChecked();
    a.options.regularExpression = regexBox->isChecked();
    a.wrap = wrapBox->isChecked();
    a.backward = backwardButton->isChecked();
    a.fromStart = fromStartButton->isChecked();
    a.selectionOnly = selectionButton && selectionButton->isChecked();
    return a;
}
