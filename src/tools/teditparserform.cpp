/*
 * Shows the options of one file type in a small dialog and writes them back to the same object on
 * OK. editParserOptions drives it in a fixed order: setParser, fill, then exec. The OK button runs
 * OKBtnClick before the dialog closes; Cancel leaves the file type untouched. Both copying methods
 * do nothing while no file type is set. The last visible width lives in a variable shared by all
 * instances, which the next constructor reads.
 */
#include "tools/teditparserform.h"

#include "documents/schemes/parserclass.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Kept for the run only, never saved.
int g_rememberedWidth = 0;

// The height may vary by only two pixels, so in effect just the width can be resized, and just the
// width is remembered.
constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 173;
constexpr int kMaximumHeight = 175;

// Changes the given bit alone; the other options held in the same word keep their values.
void setBit(uint32_t &word, uint32_t bit, bool on)
{
    word = on ? word | bit : word & ~bit;
}

} // namespace

TEditParserForm::TEditParserForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"EditParserForm"_qs);
    setWindowTitle(u"Edit Options"_qs);
    ExtensionsEdit = new QLineEdit(this);
    ExtensionsEdit->setObjectName(u"ExtensionsEdit"_qs);
    DelimitersEdit = new QLineEdit(this);
    DelimitersEdit->setObjectName(u"DelimitersEdit"_qs);
    SyntaxHighlightingCheckBox = new QCheckBox(u"&Enable syntax highlighting"_qs, this);
    LiveSpellingCheckBox = new QCheckBox(u"&Live-spelling"_qs, this);
    LiveSpellingCheckBox->setVisible(false);

    auto *group = new QGroupBox(u"Parser Options"_qs, this);
    auto *fields = new QFormLayout(group);
    fields->addRow(u"&File extensions:"_qs, ExtensionsEdit);
    fields->addRow(u"&Delimiters:"_qs, DelimitersEdit);
    fields->addRow(SyntaxHighlightingCheckBox);
    fields->addRow(LiveSpellingCheckBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_qs);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Cancel"_qs);
    // The fields are copied before accept() ends exec(), so the caller finds the file type already
    // updated.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setMaximumHeight(kMaximumHeight);
    // A remembered width below the minimum is raised to it: 0 or 300 gives 400, while 520 stays
    // 520.
    resize(g_rememberedWidth > 0 ? std::max(g_rememberedWidth, kMinimumWidth) : kMinimumWidth, kMinimumHeight);
    ExtensionsEdit->setFocus();
}

void TEditParserForm::fill()
{
    if (!m_parser)
        return;
    setWindowTitle(u"Edit Options for "_qs + m_parser->description.toQString() + u" Documents"_qs);
    ExtensionsEdit->setText(m_parser->extensions.toQString());
    DelimitersEdit->setText(m_parser->delimiters.toQString());
    SyntaxHighlightingCheckBox->setChecked(m_parser->options & parserclass::kHighlighting);
    LiveSpellingCheckBox->setChecked(m_parser->options & parserclass::kLiveSpelling);
}

void TEditParserForm::OKBtnClick()
{
    if (!m_parser)
        return;
    m_parser->extensions.setQString(ExtensionsEdit->text());
    m_parser->delimiters.setQString(DelimitersEdit->text());
    setBit(m_parser->options, parserclass::kHighlighting, SyntaxHighlightingCheckBox->isChecked());
    setBit(m_parser->options, parserclass::kLiveSpelling, LiveSpellingCheckBox->isChecked());
}

int TEditParserForm::rememberedWidth() { return g_rememberedWidth; }

void TEditParserForm::setRememberedWidthForTests(int width) { g_rememberedWidth = width; }

void TEditParserForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Sizes set before the dialog is shown, such as the constructor's resize, must not replace the
    // width the user left.
    if (isVisible())
        g_rememberedWidth = event->size().width();
}

int editParserOptions(QWidget *owner, parserclass *parser)
{
    TEditParserForm form(owner);
    form.setParser(parser);
    form.fill();
    // With a 400 by 173 form the halves are 200 and 86, so a centre of (1000, 600) puts the corner
    // at (800, 514).
    if (owner)
        form.move(owner->window()->geometry().center() - QPoint(form.width() / 2, form.height() / 2));
    form.ExtensionsEdit->setFocus();
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
