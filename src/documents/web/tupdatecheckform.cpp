#include "documents/web/tupdatecheckform.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/windows/fixedfont.h"
#include "core/windows/squeezedlabel.h"
#include "core/windows/windowplacement.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webfetch.h"
#include "documents/web/webport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

interfaceclass *interfaceSettings()
{
    return prg ? prg->ifc.get() : nullptr;
}

bool flags4Bit(uint32_t bit)
{
    const interfaceclass *ifc = interfaceSettings();
    return ifc && (ifc->flags4 & bit);
}

void setFlags4Bit(uint32_t bit, bool on)
{
    if (interfaceclass *ifc = interfaceSettings())
        ifc->flags4 = on ? (ifc->flags4 | bit) : (ifc->flags4 & ~bit);
}

} // namespace

TUpdateCheckForm::TUpdateCheckForm(QWidget *owner) : QDialog(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(542, 371); // the layout makes it larger where the texts need it
    if (const interfaceclass *ifc = interfaceSettings())
        restoreFormPlacement(ifc->openFromWebProgressFormPosition, this);
    m_keepOnTop = flags4Bit(kFlags4KeepOnTop);
    // Set before the window is first shown, where it costs no new window.
    setWindowFlag(Qt::WindowStaysOnTopHint, m_keepOnTop);
}

TUpdateCheckForm &TUpdateCheckForm::built()
{
    buildControls();
    return *this;
}

void TUpdateCheckForm::buildControls()
{
    if (MainLabel)
        return;
    // The text holds an address of any length: shortened in the middle
    // rather than cut at the window's edge.
    MainLabel = new SqueezedLabel(this);
    MainLabel->setFullText(m_label);
    AdvProgressBar1 = new QProgressBar(this);
    AdvProgressBar1->setTextVisible(false);
    ProgressEdit = new QsciScintilla(this);
    ProgressEdit->setFont(fixedWidthFont(QStringLiteral("Courier New"), 13));
    ProgressEdit->setMarginType(0, QsciScintilla::NumberMargin);
    ProgressEdit->setMarginWidth(0, QStringLiteral("0000"));
    ProgressEdit->setMarginWidth(1, 0);
    ProgressEdit->setReadOnly(true);
    // The log takes Escape for itself; the window's Escape must work there too.
    ProgressEdit->installEventFilter(this);

    AutoCloseCheckBox = new QCheckBox(QStringLiteral("&Automatically close this dialog when done"), this);
    KeepOnTopCheckBox = new QCheckBox(QStringLiteral("&Keep window on top"), this);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

    auto *bottom = new QHBoxLayout();
    auto *checks = new QVBoxLayout();
    checks->addWidget(AutoCloseCheckBox);
    checks->addWidget(KeepOnTopCheckBox);
    bottom->addLayout(checks);
    bottom->addStretch();
    bottom->addWidget(CloseBtn);
    bottom->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MainLabel);
    layout->addWidget(AdvProgressBar1);
    layout->addWidget(ProgressEdit, 1);
    layout->addLayout(bottom);

    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(AutoCloseCheckBox, &QCheckBox::clicked, this, [](bool on) { setFlags4Bit(kFlags4AutoClose, on); });
    connect(KeepOnTopCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        m_keepOnTop = on;
        applyTopmost(on, false);
    });
    applyButtonState();
    flushLog();
}

void TUpdateCheckForm::applyButtonState()
{
    if (!MainLabel)
        return;
    MainLabel->setFullText(m_label);
    ProgressEdit->setReadOnly(true);
    CancelBtn->setEnabled(requestRunning());
    CloseBtn->setEnabled(m_done);
    if (m_done) {
        AdvProgressBar1->setRange(0, 100);
        AdvProgressBar1->setValue(100);
    } else {
        AdvProgressBar1->setRange(0, 0); // endless while the request runs
    }
}

void TUpdateCheckForm::setLabelText(const QString &text)
{
    m_label = text;
    if (MainLabel)
        MainLabel->setFullText(text);
}

TUpdateCheckForm::~TUpdateCheckForm()
{
    if (m_record && m_record->progressWindow == this)
        m_record->progressWindow = nullptr;
}

void TUpdateCheckForm::forgetRecord(const fileinfoextraclass *record)
{
    if (m_record == record)
        m_record = nullptr;
}

void TUpdateCheckForm::appendLogLine(const QString &text)
{
    m_pendingLog.append(text);
    if (isVisible())
        flushLog();
}

void TUpdateCheckForm::flushLog()
{
    if (m_pendingLog.isEmpty() || !ProgressEdit)
        return;
    const bool readOnly = ProgressEdit->isReadOnly();
    ProgressEdit->setReadOnly(false);
    const bool empty = ProgressEdit->lines() == 1 && ProgressEdit->text(0).isEmpty();
    ProgressEdit->append((empty ? QString() : QStringLiteral("\n")) + m_pendingLog.join(u'\n'));
    m_pendingLog.clear();
    ProgressEdit->setReadOnly(readOnly);
    const int last = ProgressEdit->lines() - 1;
    ProgressEdit->setCursorPosition(last, 0);
    ProgressEdit->ensureLineVisible(last);
}

QString TUpdateCheckForm::logText()
{
    if (!ProgressEdit)
        return m_pendingLog.join(u'\n');
    flushLog();
    return ProgressEdit->text();
}

void TUpdateCheckForm::markDone()
{
    if (m_done)
        return;
    m_done = true;
    m_label += QStringLiteral(" DONE");
    applyButtonState();
    if (CloseBtn) {
        CloseBtn->show();
        CloseBtn->setFocus();
    }
}

void TUpdateCheckForm::showFailure(const QString &text)
{
    markDone();
    setLabelText(text);
}

void TUpdateCheckForm::requestFinished()
{
    markDone();
    if (m_closed)
        return; // closed by the user while the request ended
    const bool waiting = m_record && (m_record->state & fileinfoextraclass::kStateWait);
    const bool ok = m_record && m_record->result >= 0;
    if ((flags4Bit(kFlags4AutoClose) || waiting) && ok) {
        close();
        return;
    }
    // Built before it shows, so that its controls show with it and Close can
    // take the focus, which a new window flag (a new window) forgets: Escape
    // and Return then close the window.
    buildControls();
    // Done, it is one window among the others: not on top, and no longer a
    // dialog, which a window manager keeps above the editor, so the opened
    // page can be worked on beside it. The option has nothing left to keep
    // in sight.
    m_keepOnTop = false;
    KeepOnTopCheckBox->setChecked(false);
    KeepOnTopCheckBox->setEnabled(false);
    setWindowFlags((windowFlags() & ~(Qt::WindowType_Mask | Qt::WindowStaysOnTopHint)) | Qt::Window);
    show();
    if (!ok) {
        // What went wrong is read here, not behind the editor.
        raise();
        activateWindow();
    }
    CloseBtn->setFocus();
}

void TUpdateCheckForm::applyTopmost(bool onTop, bool show)
{
    const bool visible = isVisible();
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != onTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop); // hides the window
    if (show || visible)
        this->show();
}

void TUpdateCheckForm::savePlacement()
{
    if (!m_shown)
        return; // a window never shown keeps the stored place
    if (interfaceclass *ifc = interfaceSettings())
        saveFormPlacement(ifc->openFromWebProgressFormPosition, this, 0);
}

void TUpdateCheckForm::showEvent(QShowEvent *event)
{
    buildControls();
    QDialog::showEvent(event);
    m_shown = true;
    flushLog();
    applyButtonState();
    const bool waiting = m_record && (m_record->state & fileinfoextraclass::kStateWait);
    if (waiting) {
        for (QCheckBox *box : {AutoCloseCheckBox, KeepOnTopCheckBox}) {
            box->setEnabled(false);
            box->hide();
        }
    } else {
        KeepOnTopCheckBox->setChecked(m_keepOnTop);
    }
    AutoCloseCheckBox->setChecked(flags4Bit(kFlags4AutoClose));
}

void TUpdateCheckForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && AutoCloseCheckBox)
        AutoCloseCheckBox->setChecked(flags4Bit(kFlags4AutoClose));
}

void TUpdateCheckForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (isVisible())
        savePlacement();
}

void TUpdateCheckForm::CloseBtnClick()
{
    if (m_record && (m_record->state & fileinfoextraclass::kStateWait))
        webPort().enableMainWindows(true);
    savePlacement();
    close();
}

void TUpdateCheckForm::CancelBtnClick()
{
    m_cancelPressed = true;
    if (CancelBtn) {
        CancelBtn->setEnabled(false);
        CloseBtn->setEnabled(false);
    }
    if (m_record)
        cancelRequest(m_record);
}

void TUpdateCheckForm::reject()
{
    if (m_done)
        CloseBtnClick();
    else if (requestRunning())
        CancelBtnClick();
}

bool TUpdateCheckForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ProgressEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TUpdateCheckForm::closeEvent(QCloseEvent *event)
{
    // Not QDialog's: that would route the close through reject().
    if (requestRunning())
        CancelBtnClick();
    savePlacement();
    m_closed = true;
    event->accept();
}
