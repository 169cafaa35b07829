/*
 * Shows tips in a window reached through one shared pointer, either a single text with a box to
 * suppress it or a numbered list with Previous and Next. showTip and showTipsWindow decide whether
 * to show anything, retire the old window, set the new one's fields and call prepare before
 * showing it. storeState carries the results back: a single tip's bit to the caller's flag word,
 * the list's position and startup bit to the interface settings. It runs when the dialog finishes,
 * when the window is replaced and on destruction unless the window is retired, so the caller's
 * flag word must outlive the window.
 */
#include "tools/tjyxtipform.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "core/windows/windowplacement.h"
#include "tools/startuptips.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Becomes null by itself when the owner window frees the tip window.
QPointer<TJyxTipForm> JyxTipForm;

namespace {

constexpr const char16_t *kDoNotShowAgain = u"&Do not show this again";
constexpr const char16_t *kShowAtStartup = u"&Show tips at startup";
constexpr const char16_t *kSingleCaption = u"Tip";
constexpr uint32_t kPlacementKeepsLeftTop = 0x1;

// Null as long as the program object or its interface settings do not exist; placement is then
// neither restored nor saved.
interfaceclass *settings() { return prg ? prg->ifc.get() : nullptr; }

bool firstIdleStageRan() { return prg && prg->vol && prg->vol->mainWindowReady; }

bool quietRun() { return prg && prg->vol && (prg->vol->runFlags & volatileclass::kQuietRun); }

// Inner area over inner area: both windows have the same frame, and a window
// not yet shown does not know its frame, so moving it by its frame would put
// it off by the frame's width.
void centreOver(QWidget *window, const QWidget *owner)
{
    const QRect o(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    const QSize size = window->size();
    // For an owner 1000 wide starting at 100 and a window 430 wide, the left edge is 100 + 570 / 2
    // = 385.
    window->setGeometry(QRect(QPoint(o.left() + (o.width() - size.width()) / 2, o.top() + (o.height() - size.height()) / 2),
                              size));
}

} // namespace

// Builds the widgets and restores the placement only. The text or tip list is set afterwards, so
// prepare has to follow before the window is shown.
TJyxTipForm::TJyxTipForm(QWidget *owner) : QDialog(owner), ownerForm(owner)
{
    setObjectName(u"JyxTipForm"_qs);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    TipsLabel = new QLabel(u"T\nI\nP\nS"_qs, this);
    TipsLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    TipImage = new QLabel(this);
    TipImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    TipMemo = new QPlainTextEdit(this);
    TipMemo->setReadOnly(true);
    TipMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TipCheckBox = new QCheckBox(QString::fromUtf16(kDoNotShowAgain), this);
    PreviousTipButton = new QPushButton(u"&Previous Tip"_qs, this);
    NextTipButton = new QPushButton(u"&Next Tip"_qs, this);
    OKBtn = new QPushButton(u"OK"_qs, this);
    OKBtn->setDefault(true);

    auto *side = new QVBoxLayout();
    side->addWidget(TipImage);
    side->addWidget(TipsLabel);
    side->addStretch();
    auto *top = new QHBoxLayout();
    top->addLayout(side);
    top->addWidget(TipMemo, 1);
    auto *bottom = new QHBoxLayout();
    bottom->addWidget(TipCheckBox);
    bottom->addStretch();
    bottom->addWidget(PreviousTipButton);
    bottom->addWidget(NextTipButton);
    bottom->addWidget(OKBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(NextTipButton, &QPushButton::clicked, this, [this] { NextTipButtonClick(); });
    connect(PreviousTipButton, &QPushButton::clicked, this, [this] { PreviousTipButtonClick(); });

    applyMinimumSize();
    resize(std::max(width(), kMinimumWidth), scaleByScreenDPI(kHeight));
    if (interfaceclass *ifc = settings())
        restoreFormPlacement(ifc->tipFormPosition, this);
}

TJyxTipForm::~TJyxTipForm()
{
    // Covers a window freed by its owner. The child widgets still exist at this point, because the
    // base class destructor frees them, so the check box can be read.
    if (!retired)
        storeState();
}

void TJyxTipForm::setTipText(const QString &tipText)
{
    QStringList lines = tipText.split(u'\n');
    // Strips the carriage return left by splitting CR LF text at the line feed: "a\r\nb" gives "a"
    // and "b".
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Puts one blank line above the text unless it already begins with a line feed.
    if (!tipText.startsWith(u'\n'))
        lines.prepend(QString());
    TipMemo->setPlainText(lines.join(u'\n'));
    QTextCursor start = TipMemo->textCursor();
    start.movePosition(QTextCursor::Start);
    TipMemo->setTextCursor(start);
    TipMemo->ensureCursorVisible();
}

void TJyxTipForm::prepare()
{
    if (tips) {
        tipCount = startupTipCount(tips);
        // A stored index past the end becomes the last one, and the step below then wraps to the
        // first tip: with 50 tips, 80 becomes 49 and tip 1 is shown.
        if (tipIndex >= tipCount)
            tipIndex = tipCount - 1;
        // Steps on from the stored index, so each newly made window opens with the tip after the
        // last one shown.
        NextTipButtonClick();
        PreviousTipButton->show();
        NextTipButton->show();
        TipCheckBox->setText(QString::fromUtf16(kShowAtStartup));
        TipCheckBox->setChecked(showAtStartup);
        // The baseline must match the state just set, or storeState would take it for a change by
        // the user.
        m_storedCheck = showAtStartup;
    } else {
        setTipText(text);
        PreviousTipButton->hide();
        NextTipButton->hide();
        TipCheckBox->setText(QString::fromUtf16(kDoNotShowAgain));
        // Also holds for a forced tip whose bit is already clear; closing it with the box
        // untouched does not set the bit again.
        TipCheckBox->setChecked(false);
        m_storedCheck = false;
        setWindowTitle(QString::fromUtf16(kSingleCaption));
    }
    // Comes after the buttons and texts have changed, which alters the needed size, and before
    // centring, because a larger minimum can grow the window.
    applyMinimumSize();
    // With an owner this replaces the restored position; the size is kept.
    if (ownerForm)
        centreOver(this, ownerForm);
}

void TJyxTipForm::applyMinimumSize()
{
    // An explicit minimum keeps the layout from raising it to what the
    // texts need at a larger font, so the floor takes both.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(kMinimumWidth, kMinimumHeight)));
}

void TJyxTipForm::showListTip()
{
    // Needs an index from 0 to tipCount - 1, which both button handlers establish first.
    setTipText(QString::fromUtf16(tips[tipIndex]));
    setWindowTitle(u"Tip #"_qs + QString::number(tipIndex + 1) + u" of "_qs + QString::number(tipCount));
}

void TJyxTipForm::NextTipButtonClick()
{
    if (!tips || tipCount <= 0)
        return;
    // With 10 tips, 3 goes to 4, while 9, -1 and anything below -1 go to 0.
    tipIndex = tipIndex + 1 >= tipCount || tipIndex < -1 ? 0 : tipIndex + 1;
    showListTip();
}

void TJyxTipForm::PreviousTipButtonClick()
{
    if (!tips || tipCount <= 0)
        return;
    // With 10 tips, 4 goes to 3, while 0 and negative values go to 9.
    tipIndex = tipIndex <= 0 ? tipCount - 1 : tipIndex - 1;
    showListTip();
}

void TJyxTipForm::OKBtnClick() { accept(); }

// OK, Escape and closing the window all end here, so the state is stored whichever way the dialog
// is left.
void TJyxTipForm::done(int result)
{
    storeState();
    // Follows storeState so that the bit ends up clear whatever the check box has just written.
    if (readOnClose && !tips && tipFlagWord)
        *tipFlagWord &= ~tipBit;
    QDialog::done(result);
}

void TJyxTipForm::storeState()
{
    interfaceclass *ifc = settings();
    // Only a box the user changed here is written: the setting may have been
    // changed elsewhere since the window was shown (the options dialog's OK),
    // and the box's old state must not undo that.
    const bool checked = TipCheckBox->isChecked();
    const bool changed = checked != m_storedCheck;
    // Moves the baseline along, so that a second call for the same window does not write the box's
    // state again.
    m_storedCheck = checked;
    if (!tips && tipFlagWord && changed) {
        if (checked)
            *tipFlagWord &= ~tipBit;
        else
            *tipFlagWord |= tipBit;
    }
    if (!ifc)
        return;
    // With an owner, prepare chose the position, so the flag is passed only in that case.
    saveFormPlacement(ifc->tipFormPosition, this, ownerForm ? kPlacementKeepsLeftTop : 0);
    if (!tips)
        return;
    // Stored even when the box is unchanged, because the next window continues from this index.
    ifc->tipCurrentIndex = tipIndex;
    if (!changed)
        return;
    showAtStartup = checked;
    if (showAtStartup)
        ifc->tipFlags |= kStartupTipsBit;
    else
        ifc->tipFlags &= ~kStartupTipsBit;
}

void destroyTipWindow()
{
    TJyxTipForm *window = JyxTipForm;
    // Cleared before the window is closed, so that showTip, on returning from exec, sees that the
    // window is no longer the current one and does not delete it a second time.
    JyxTipForm = nullptr;
    if (!window)
        return;
    window->storeState();
    // Set after storing, so that the destructor does not store again.
    window->retired = true;
    if (window->inModalLoop) {
        // Deleting it inside its own loop would pull the loop's object away.
        window->reject();
        window->deleteLater();
        return;
    }
    delete window;
}

void showTip(QWidget *owner, const QString &text, uint32_t *tipFlags, uint32_t bit, uint32_t flags)
{
    if (!tipFlags)
        return;
    // Without the force flag, the tip's bit must be set and the main window must be ready.
    if (!(flags & kTipForce) && (!(*tipFlags & bit) || !firstIdleStageRan()))
        return;
    // The old window goes first because its placement is saved on the way out, and the new
    // constructor reads that placement.
    destroyTipWindow();
    auto *window = new TJyxTipForm(owner);
    JyxTipForm = window;
    window->tipFlagWord = tipFlags;
    window->tipBit = bit;
    window->readOnClose = flags & kTipReadOnClose;
    window->text = text;
    window->prepare();
    // An owner makes the tip modal even if the caller did not ask for it.
    if (owner)
        flags |= kTipModal;
    if (!(flags & kTipModal)) {
        // Left behind the window that had the keys, it would be on top
        // but Return would go there.
        bringToFrontWhenShown(window);
        window->show();
        return;
    }
    window->inModalLoop = true;
    window->exec();
    window->inModalLoop = false;
    // Without an owner the closed window stays in JyxTipForm until another tip replaces it.
    if (owner && JyxTipForm == window) {
        JyxTipForm = nullptr;
        window->retired = true; // stored when it closed
        delete window;
    }
}

void showTipsWindow(QWidget *mainWindow, uint32_t flags)
{
    // An existing list window is reused even when hidden and keeps its current tip, since prepare
    // is not called again. A single-tip window does not count and is replaced below.
    if (JyxTipForm && JyxTipForm->tips) {
        if (flags & kTipsActivate) {
            JyxTipForm->show();
            JyxTipForm->activateWindow();
        } else {
            showFormWithoutActivating(JyxTipForm);
        }
        return;
    }
    interfaceclass *ifc = settings();
    const bool wanted = ifc && (ifc->tipFlags & TJyxTipForm::kStartupTipsBit) && !quietRun();
    // The flag overrides both the switched-off setting and a quiet run.
    if (!wanted && !(flags & kTipsEvenWhenOff))
        return;
    destroyTipWindow();
    auto *window = new TJyxTipForm(mainWindow);
    JyxTipForm = window;
    window->tips = kStartupTips;
    // Without settings, -1 makes prepare begin at the first tip.
    window->tipIndex = ifc ? ifc->tipCurrentIndex : -1;
    // Read from the setting and not from wanted, which a quiet run also turns off, so the box
    // shows the real setting.
    window->showAtStartup = ifc && (ifc->tipFlags & TJyxTipForm::kStartupTipsBit);
    window->prepare();
    if (flags & kTipsActivate) {
        window->show();
        window->activateWindow();
    } else {
        showFormWithoutActivating(window);
    }
}
