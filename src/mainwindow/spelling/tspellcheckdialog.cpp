/*
 * Shows one unknown word at a time and turns a click into an Answer. ask() refills the widgets and
 * runs the dialog modally; a button or a double-clicked suggestion goes through answer(), which
 * stores the choice and closes the dialog so that ask() can return it. The replacement stays in
 * its field, so replacement() is to be read after ask() returns and before the next call.
 */
#include "mainwindow/spelling/tspellcheckdialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct ButtonRow {
    TSpellCheckDialog::Answer answer;
    const char16_t *caption;
    const char16_t *name;
};
// The rows must follow the order of the Answer enum, because button() uses the answer's value as
// an index: ChangeAll is 4 and so the fifth row. Their number must fit m_buttons.
constexpr ButtonRow kButtons[] = {
    {TSpellCheckDialog::Answer::Ignore, u"&Ignore", u"IgnoreButton"},
    {TSpellCheckDialog::Answer::IgnoreAll, u"I&gnore All", u"IgnoreAllButton"},
    {TSpellCheckDialog::Answer::Add, u"&Add", u"AddButton"},
    {TSpellCheckDialog::Answer::Change, u"&Change", u"ChangeButton"},
    {TSpellCheckDialog::Answer::ChangeAll, u"C&hange All", u"ChangeAllButton"},
    {TSpellCheckDialog::Answer::Cancel, u"Cancel", u"CancelButton"},
};

} // namespace

TSpellCheckDialog::TSpellCheckDialog(QWidget *parent)
    : QDialog(parent)
    , m_word(new QLabel(this))
    , m_changeTo(new QLineEdit(this))
    , m_suggestions(new QListWidget(this))
{
    setObjectName(u"SpellCheckDialog"_qs);
    setWindowTitle(QString::fromUtf16(kTitle));
    m_word->setObjectName(u"NotInDictionary"_qs);
    // The word comes from the document, so characters that look like markup must appear as they
    // are.
    m_word->setTextFormat(Qt::PlainText);
    m_changeTo->setObjectName(u"ChangeTo"_qs);
    m_suggestions->setObjectName(u"Suggestions"_qs);
    connect(m_suggestions, &QListWidget::currentTextChanged, m_changeTo, &QLineEdit::setText);
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, [this] { answer(Answer::Change); });

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(u"Not in dictionary:"_qs, this), 0, 0);
    grid->addWidget(m_word, 0, 1);
    grid->addWidget(new QLabel(u"Change to:"_qs, this), 1, 0);
    grid->addWidget(m_changeTo, 1, 1);
    grid->addWidget(new QLabel(u"Suggestions:"_qs, this), 2, 0, Qt::AlignTop);
    grid->addWidget(m_suggestions, 2, 1);
    auto *column = new QVBoxLayout;
    int i = 0;
    for (const ButtonRow &row : kButtons) {
        auto *b = new QPushButton(QString::fromUtf16(row.caption), this);
        b->setObjectName(QString::fromUtf16(row.name));
        // Without this, a focused button would take over the Enter key from the default that ask()
        // picks.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, a = row.answer] { answer(a); });
        column->addWidget(b);
        m_buttons[i++] = b;
    }
    column->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(column);
}

QPushButton *TSpellCheckDialog::button(Answer a) const { return m_buttons[int(a)]; }

void TSpellCheckDialog::answer(Answer a)
{
    m_answer = a;
    if (a == Answer::Cancel)
        reject();
    else
        accept();
}

TSpellCheckDialog::Answer TSpellCheckDialog::ask(const QString &word, const QStringList &suggestions)
{
    m_word->setText(word);
    m_suggestions->clear();
    m_suggestions->addItems(suggestions);
    // Set after the list is refilled, since clearing a list with a current row empties this field
    // through currentTextChanged. Without suggestions the word itself is there to be edited.
    m_changeTo->setText(suggestions.isEmpty() ? word : suggestions.first());
    if (!suggestions.isEmpty())
        m_suggestions->setCurrentRow(0);
    button(suggestions.isEmpty() ? Answer::Ignore : Answer::Change)->setDefault(true);
    // Covers an end of exec() that no button caused.
    m_answer = Answer::Cancel;
    return exec() == QDialog::Accepted ? m_answer : Answer::Cancel;
}

QString TSpellCheckDialog::replacement() const { return m_changeTo->text(); }
