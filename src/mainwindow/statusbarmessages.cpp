/*
 * Shows messages in a status bar label and decides which may displace the one on show. A coloured
 * message holds the label for a while; setStatusBarText() asks mayReplace() first and drops what
 * may not pass, then sets the text, handles an update notice, applies the colour and paints.
 * Painting is immediate unless a PaintHold is alive, in which case it is put off.
 */
#include "mainwindow/statusbarmessages.h"

#include "core/editorsettings.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "support/strstorew.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QStatusBar>

namespace {

constexpr const char *kRedStyle = "color: #ff0000; font-weight: bold;";
constexpr const char *kGreenStyle = "color: #008000; font-weight: bold;";
constexpr const char *kNavyStyle = "color: #000080; font-weight: bold;";

QString withoutTags(const QString &text)
{
    StrStoreW s(text);
    s.removeTags();
    return s.toQString();
}

} // namespace

QString statusItemCaption(const QString &text)
{
    QString shown = text;
    if (shown.contains(u'\n')) {
        // One pass only shortens a run of line breaks, so it repeats: four become two, then one,
        // which ends as a single space.
        while (shown.contains(u"\n\n"))
            shown.replace(u"\n\n"_qs, u"\n"_qs);
        shown.replace(u'\n', u' ');
    }
    return shown;
}

StatusBarMessages::StatusBarMessages(QLabel *item, QStatusBar *bar) : m_item(item), m_bar(bar)
{
    m_item->setTextFormat(Qt::PlainText);
}

StatusBarMessages::PaintHold::PaintHold(StatusBarMessages *messages, Release release)
    : m_messages(messages), m_release(release)
{
    if (m_messages)
        ++(m_release == kPaint ? m_messages->m_holds : m_messages->m_quietHolds);
}

StatusBarMessages::PaintHold::~PaintHold()
{
    if (!m_messages)
        return;
    if (m_release == kPaint)
        m_messages->releasePaint();
    else
        --m_messages->m_quietHolds;
}

// repaint() draws before it returns, while update() leaves the drawing to the event loop. Only a
// kPaint hold notes that a paint is owed at its end; a quiet hold leaves it to the event loop.
void StatusBarMessages::paintItem()
{
    if (m_holds == 0 && m_quietHolds == 0) {
        m_item->repaint();
        return;
    }
    m_item->update();
    if (m_holds > 0)
        m_paintWaits = true;
}

void StatusBarMessages::releasePaint()
{
    // With nested holds only the last one released paints, and only if a message came in
    // meanwhile.
    if (--m_holds > 0 || !m_paintWaits)
        return;
    m_paintWaits = false;
    const uint64_t now = tickCount64();
    // Holds that follow each other quickly do not each force a paint; the update() already
    // requested by paintItem() still brings the text up.
    if (m_heldPainted && double(now - m_heldPaintTime) / 1000.0 < kHeldPaintSeconds)
        return;
    m_heldPainted = true;
    m_heldPaintTime = now;
    m_item->repaint();
}

int32_t StatusBarMessages::todayNumber() const
{
    if (today)
        return today();
    const QDate d = QDate::currentDate();
    return settingsDayNumber(d.year(), d.month(), d.day());
}

// A red message passes at once. Others wait until kHoldSeconds have gone by, except that green,
// navy and outcome messages may also displace a coloured one that is not red. So a plain text is
// dropped during a fresh green message, and a green one during a fresh red one.
bool StatusBarMessages::mayReplace(uint32_t flags)
{
    if (!m_free) {
        const double elapsed = double(tickCount64() - m_colouredTime) / 1000.0;
        if (elapsed > kHoldSeconds || ((flags & (kGreen | kNavy | kOutcome)) && !(m_lastFlags & kRed)))
            m_free = true;
    }
    return (flags & kRed) || m_free;
}

// Keeps the last notice and the day it was stored, so that the box appears only for a text that
// differs from it. Returns the flags without kBeep when the beep has sounded here, which keeps the
// caller from beeping again.
uint32_t StatusBarMessages::rememberNotice(const QString &text, uint32_t flags)
{
    if (!prg || !prg->ifc)
        return flags;
    StrStoreExW &stored = prg->ifc->lastUpdateMessage;
    const int32_t now = todayNumber();
    if (flags & kNoticeBox) {
        // Forgetting an old notice makes the same text count as new. The day is not renewed by
        // repeats, so the span runs from when the text was stored.
        if (now - stored.ownerValue2 > kNoticeRepeatDays && !stored.isEmpty()) {
            stored.clear();
            stored.ownerValue2 = now;
        }
        if (stored.toQStringView() != text) {
            if (flags & kBeep) {
                if (beep)
                    beep();
                else
                    QApplication::beep();
                flags &= ~kBeep;
            }
            const QString shown = (flags & kRemoveTags) ? withoutTags(text) : text;
            const std::u16string instruction = shown.toStdU16String();
            JyxTaskDialogMBW(nullptr, nullptr, kNoticeTitle,
                             JyxMB::kOk | JyxMB::kIconInformation | JyxMB::kSetForeground, instruction.c_str(),
                             nullptr);
        }
    }
    if (stored.toQStringView() != text) {
        stored.setQString(text);
        stored.ownerValue2 = now;
    }
    return flags;
}

void StatusBarMessages::clearIfShowing(const QString &text)
{
    // The label holds the flattened form, so the text must be flattened too before comparing.
    if (m_item->text() != statusItemCaption(text))
        return;
    m_item->clear();
    // The hold ends with its message; otherwise plain texts would still be turned away from an
    // empty label.
    m_free = true;
    paintItem();
}

void StatusBarMessages::showText(const QString &text, uint32_t flags)
{
    m_item->setText(statusItemCaption(text));
    if ((flags & kAlsoCaption) && setCaption)
        setCaption(text);
}

int StatusBarMessages::setStatusBarText(const QString &text, uint32_t flags)
{
    if (prg && !text.isEmpty() && (flags & (kColours | kBeep))) {
        const QString line = u"TPYXQEForm::setStatusBarText(): "_qs + text + u", flags: "_qs + QString::number(flags);
        prg->global.appendDebugLogLine(StrStoreW(line));
    }
    if (!mayReplace(flags))
        return kDropped;
    if (flags & kClear) {
        m_item->clear();
        paintItem();
        return kShown;
    }
    // An empty text leaves the label as it is; emptying it takes kClear.
    if (text.isEmpty())
        return kShown;
    showText((flags & kRemoveTags) ? withoutTags(text) : text, flags);
    // Gets the text with its tags, since that is the form stored and compared.
    if (flags & kUpdateNotice)
        flags = rememberNotice(text, flags);
    if (flags & kColours) {
        // If several colour bits are set, red wins over green and green over navy.
        m_item->setStyleSheet(QString::fromLatin1((flags & kRed) ? kRedStyle : (flags & kGreen) ? kGreenStyle : kNavyStyle));
        m_colouredTime = tickCount64();
        m_free = false;
    } else if (!m_item->styleSheet().isEmpty()) {
        m_item->setStyleSheet(QString());
    }
    paintItem();
    if ((flags & kBeep) && ((m_bar && m_bar->isVisible()) || (flags & kRemoveTags))) {
        if (beep)
            beep();
        else
            QApplication::beep();
    }
    // mayReplace() reads these to tell whether the message holding the label is red, so a dropped
    // message must not reach this point.
    m_lastFlags = flags;
    return kShown;
}
