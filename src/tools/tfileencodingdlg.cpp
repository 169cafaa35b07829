/*
 * Lets the user pick an encoding for opening or saving, in one reusable dialog with two modes.
 * executeForOpen and executeForSave each set the mode and the caller's file dialog first, because
 * filling the list, preselecting, browsing and the signature rule all depend on them. They then
 * run the dialog centred on its owner and write the results only after OK. The combo box carries
 * each encoding's number as item data, and the choice is read back from there rather than from the
 * row position.
 */
#include "tools/tfileencodingdlg.h"

#include "tools/encodinglist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kVisibleItems = 20;
}

TFileEncodingDlg::TFileEncodingDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"FileEncodingDlg"_qs);
    lblPath = new QLabel(u"&File path:"_qs, this);
    edPath = new QLineEdit(QString::fromUtf16(kReadOnlyPath), this);
    edPath->setReadOnly(true);
    edPath->installEventFilter(this);
    lblPath->setBuddy(edPath);
    btnBrowse = new QToolButton(this);
    btnBrowse->setText(u"..."_qs);
    lblEncoding = new QLabel(u"&Encoding:"_qs, this);
    cbEncodings = new QComboBox(this);
    cbEncodings->setMaxVisibleItems(kVisibleItems);
    lblEncoding->setBuddy(cbEncodings);
    cbSignature = new QCheckBox(u"&Use encoding signature"_qs, this);
    OKBtn = new QPushButton(u"OK"_qs, this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(u"Cancel"_qs, this);
    lblTip = new QLabel(u"TIP: To use this dialog, hold 'Shift' while selecting most Open/Save commands."_qs, this);
    lblTip->setTextFormat(Qt::PlainText);

    auto *grid = new QGridLayout();
    grid->addWidget(lblPath, 0, 0);
    grid->addWidget(edPath, 0, 1);
    grid->addWidget(btnBrowse, 0, 2);
    grid->addWidget(lblEncoding, 1, 0);
    grid->addWidget(cbEncodings, 1, 1, 1, 2);
    grid->addWidget(cbSignature, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(lblTip);
    // The dialog follows its layout's size hint, so it shrinks or grows when the signature box is
    // hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QToolButton::clicked, this, [this] { btnBrowseClick(); });
    connect(cbEncodings, &QComboBox::currentIndexChanged, this, [this] { cbEncodingsChange(); });
    FormCreate();
}

TFileEncodingDlg::~TFileEncodingDlg() = default;

void TFileEncodingDlg::FormCreate() { m_mode = kModeOpen; }

bool TFileEncodingDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edPath && event->type() == QEvent::MouseButtonDblClick) {
        btnBrowseClick();
        // Reporting the double-click as handled keeps the line edit from also selecting a word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Refills the list only when the mode differs from that of the last fill, since the autodetect row
// exists in open mode alone.
void TFileEncodingDlg::fillEncodings()
{
    if (m_filledFor == m_mode)
        return;
    // Clearing and adding items changes the current index; unblocked, that would run
    // cbEncodingsChange on a half-filled list.
    const QSignalBlocker quiet(cbEncodings);
    cbEncodings->clear();
    if (m_mode == kModeOpen)
        cbEncodings->addItem(QString::fromUtf16(kAutodetect), kAutodetectCodePage);
    for (const EncodingListRow &row : encodingList()) {
        if (row.codePage == kSeparatorCodePage) {
            cbEncodings->insertSeparator(cbEncodings->count());
            // insertSeparator takes no item data, so the marker by which cbEncodingsChange knows
            // the row is set on it afterwards.
            cbEncodings->setItemData(cbEncodings->count() - 1, kSeparatorCodePage);
        } else {
            cbEncodings->addItem(QString::fromUtf16(row.description), row.codePage);
        }
    }
    cbEncodings->setCurrentIndex(0);
    m_filledFor = m_mode;
    ++m_fillCount;
}

// Selects the row holding this encoding, or the first row when it is not listed. As the signal is
// blocked, the change handler does not run, so save mode applies the signature rule here itself.
void TFileEncodingDlg::preselect(int32_t encoding)
{
    const int index = cbEncodings->findData(encoding);
    const QSignalBlocker quiet(cbEncodings);
    cbEncodings->setCurrentIndex(index >= 0 ? index : 0);
    if (m_mode == kModeSave)
        applySignatureRule();
}

int32_t TFileEncodingDlg::selectedEncoding() const
{
    const QVariant value = cbEncodings->currentData();
    // With no current item there is no data, and the separator's value stands for "no encoding".
    return value.isValid() ? value.toInt() : kSeparatorCodePage;
}

// Only enables or disables the box; its check mark survives a detour through a non-Unicode
// encoding.
void TFileEncodingDlg::applySignatureRule() { cbSignature->setEnabled(isUnicodeEncoding(selectedEncoding())); }

void TFileEncodingDlg::cbEncodingsChange()
{
    const int index = cbEncodings->currentIndex();
    // A separator is no valid choice, so the selection steps to the row above: landing on
    // separator row 5 selects row 4. The index test stops this at the top of the list.
    if (selectedEncoding() == kSeparatorCodePage && index > 0)
        cbEncodings->setCurrentIndex(index - 1); // runs this handler again
    if (m_mode == kModeSave)
        applySignatureRule();
}

void TFileEncodingDlg::showOpenSelection()
{
    const QStringList files = m_openDialog ? m_openDialog->selectedFiles() : QStringList();
    if (files.size() >= 2) {
        edPath->setText(QString::fromUtf16(kMultipleFiles));
        edPath->setReadOnly(true);
        return;
    }
    // A single path may be edited by hand. An empty selection gives an empty field, because
    // value(0) returns an empty string then.
    edPath->setText(files.value(0));
    edPath->setReadOnly(false);
}

void TFileEncodingDlg::btnBrowseClick()
{
    if (m_mode == kModeOpen) {
        if (m_openDialog && m_openDialog->browse())
            showOpenSelection();
        return;
    }
    // A cancelled browse leaves the shown path as it was. In save mode the path is for display;
    // executeForSave does not return it.
    if (m_saveDialog && m_saveDialog->browse())
        edPath->setText(m_saveDialog->selectedFiles().value(0));
}

int TFileEncodingDlg::execCentred()
{
    if (QWidget *owner = parentWidget()) {
        // The size must be settled before centring: a 400 wide dialog over an owner at left 100,
        // 1000 wide, goes to 100 + 300 = 400.
        adjustSize();
        const QRect o = owner->frameGeometry();
        move(o.left() + (o.width() - width()) / 2, o.top() + (o.height() - height()) / 2);
    }
    return exec();
}

bool TFileEncodingDlg::executeForOpen(CallerFileDialog *openDialog, QString *path, std::optional<int32_t> &encoding,
                                      bool *autodetect)
{
    m_mode = kModeOpen;
    m_openDialog = openDialog;
    m_saveDialog = nullptr;
    fillEncodings();
    preselect(encoding.value_or(kAutodetectCodePage));
    cbSignature->hide();
    showOpenSelection();
    if (execCentred() != QDialog::Accepted)
        return false;
    const int32_t chosen = selectedEncoding();
    if (path)
        *path = edPath->text();
    if (autodetect)
        *autodetect = chosen == kAutodetectCodePage;
    // Autodetect is handed back as no value, so the caller never receives its marker as a real
    // encoding.
    if (chosen == kAutodetectCodePage)
        encoding.reset();
    else
        encoding = chosen;
    return true;
}

bool TFileEncodingDlg::executeForSave(CallerFileDialog *saveDialog, int32_t &encoding, bool &signature)
{
    m_mode = kModeSave;
    m_saveDialog = saveDialog;
    m_openDialog = nullptr;
    // Undoes the hide() of an earlier open, as the same dialog serves both modes.
    cbSignature->show();
    cbSignature->setChecked(signature);
    fillEncodings();
    preselect(encoding);
    if (execCentred() != QDialog::Accepted)
        return false;
    encoding = selectedEncoding();
    signature = cbSignature->isChecked();
    return true;
}
