/*
 * Edits a list packed into one line as plain text with one item per line. The caller puts the
 * packed line into value and sets the separator before exec; showing the window unpacks it into
 * the text box, and after OK readLines packs the box again. Both directions use the same mode and
 * separator members, so these must not change while the window is open. The two functions at the
 * end run this cycle and report or write back a result only when it differs from the input.
 */
#include "tools/tjyxlisteditorform.h"

#include "core/windows/jyxtaskdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stands for an empty list in the stored value; editNameValueList swaps it for an empty text
// before editing and puts it back afterwards, so the user does not meet it as a line.
constexpr const char16_t *kNone = u"(none)";
constexpr const char16_t *kListCaption = u"Enter one string per line";
constexpr const char16_t *kPairsCaption = u"Enter one name=value per line; do not URL encode";
constexpr const char16_t *kClearTitle = u"PYX Quillox: Clear?";
constexpr const char16_t *kClearQuestion = u"Are you sure you want to delete all the lines?";
constexpr const char16_t *kHelpTitle = u"Editor Help";
constexpr const char16_t *kListHelpInstruction = u"Enter one value per line.";
constexpr const char16_t *kPairsHelpInstruction = u"Enter one name=value per line.";
constexpr const char16_t *kPairsHelpText =
    u"Do not use URL encoding here; it will be encoded automatically when you press the OK button to exit the "
    u"editor.\n\n"
    u"\\\\ backslash character\n"
    u"\\b backspace\n"
    u"\\f form feed\n"
    u"\\n newline\n"
    u"\\r carriage return\n"
    u"\\t tab";

int32_t box(QWidget *owner, const QString &text, const char16_t *title, uint32_t type, const char16_t *instruction)
{
    // The dialog takes a plain pointer, so the converted text needs a variable that lives until
    // the call returns.
    const std::u16string content = text.toStdU16String();
    return JyxTaskDialogMBW(owner, content.c_str(), title, type | JyxMB::kSetForeground, instruction, nullptr);
}

// A null control or one of another type reads as an empty text.
QString controlText(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return QString();
}

// On a combo box only the edit field changes; its list of items stays as it was.
void setControlText(QWidget *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setEditText(text);
}

} // namespace

TJyxListEditorForm::TJyxListEditorForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"JyxListEditorForm"_qs);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    Memo = new QPlainTextEdit(this);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ClearButton = new QPushButton(u"Clear"_qs, this);
    OKBtn = new QPushButton(u"OK"_qs, this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(u"Cancel"_qs, this);
    HelpBtn = new QPushButton(u"Help"_qs, this);

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(ClearButton);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
}

TJyxListEditorForm::~TJyxListEditorForm() = default;

void TJyxListEditorForm::setMode(int newMode)
{
    if (mode != listeditor::kModeList && mode != listeditor::kModeNameValue)
        return;
    mode = newMode;
    if (mode == listeditor::kModeList)
        separator = u';';
    else if (mode == listeditor::kModeNameValue)
        separator = u'&';
}

// The separator is left alone, so a caller that needs a certain one sets it separately.
void TJyxListEditorForm::resetMode()
{
    captionText.clear();
    mode = listeditor::kModeList;
}

void TJyxListEditorForm::readLines(StrStoreW &out) const
{
    // An empty box still yields one empty line, not an empty list, because splitting an empty
    // string gives one empty part.
    out = listeditor::pack(Memo->toPlainText().split(u'\n'), separator, mode);
}

void TJyxListEditorForm::FormShow()
{
    if (!captionText.isEmpty())
        setWindowTitle(captionText);
    else
        setWindowTitle(QString::fromUtf16(mode == listeditor::kModeNameValue ? kPairsCaption : kListCaption));
    Memo->clear();
    Memo->setPlainText(listeditor::unpack(value, separator, mode).join(u'\n'));
    Memo->setFocus();
}

// Only the box is emptied, and only on Yes. The held value stays, so Cancel still discards the
// clearing.
void TJyxListEditorForm::ClearButtonClick()
{
    if (box(this, QString::fromUtf16(kClearQuestion), kClearTitle, JyxMB::kYesNo | JyxMB::kIconQuestion, nullptr) ==
        JyxID::kYes)
        Memo->clear();
}

void TJyxListEditorForm::HelpBtnClick()
{
    if (mode == listeditor::kModeNameValue) {
        box(this, QString::fromUtf16(kPairsHelpText), kHelpTitle, JyxMB::kIconInformation, kPairsHelpInstruction);
        return;
    }
    // Names the separator actually in use, since editControlTextAsList can set one other than the
    // mode's own.
    const QString text = u"The lines will be combined and separated with a '"_qs + QChar(separator) +
                         u"' character when you press the OK button to exit the editor."_qs;
    box(this, text, kHelpTitle, JyxMB::kIconInformation, kListHelpInstruction);
}

// Filling at show time, not in the constructor, lets a reused editor pick up the value set just
// before exec and drop the text of its last use.
void TJyxListEditorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

TJyxListEditorForm *listEditorInSlot(QWidget *owner, QPointer<TJyxListEditorForm> &slot)
{
    // The QPointer turns null when the owner window frees the editor, so the next call makes a new
    // one instead of using a dangling pointer.
    if (!slot)
        slot = new TJyxListEditorForm(owner);
    return slot;
}

void editControlTextAsList(QWidget *owner, QPointer<TJyxListEditorForm> &slot, QWidget *control,
                           char16_t separator)
{
    if (!control)
        return;
    TJyxListEditorForm *editor = listEditorInSlot(owner, slot);
    // Kept for the comparison after OK as well as for filling the editor.
    const QString before = controlText(control);
    editor->value.setQString(before);
    editor->separator = separator;
    if (editor->exec() != QDialog::Accepted)
        return;
    StrStoreW packed;
    editor->readLines(packed);
    // An unchanged text is not written back, since setting a line edit's text moves its cursor and
    // clears its undo history.
    if (packed.toQStringView() != before)
        setControlText(control, packed.toQString());
}

bool editNameValueList(QWidget *owner, QPointer<TJyxListEditorForm> &slot, StrStoreW &value)
{
    // Has to be read before listEditorInSlot fills the slot; afterwards the slot is never empty
    // and the mode of a new editor would not be set.
    const bool made = !slot;
    TJyxListEditorForm *editor = listEditorInSlot(owner, slot);
    if (made)
        editor->setMode(listeditor::kModeNameValue);
    if (value.toQStringView() == QStringView(kNone))
        editor->value.clear();
    else
        editor->value = value;
    if (editor->exec() != QDialog::Accepted)
        return false;
    StrStoreW packed;
    editor->readLines(packed);
    // Done before the comparison, so that "(none)" edited to nothing counts as unchanged and
    // returns false. An empty value that packs to nothing does become "(none)" and returns true.
    if (packed.isEmpty())
        packed.setQString(QStringView(kNone));
    if (packed.toQStringView() == value.toQStringView())
        return false;
    value = packed;
    return true;
}
