/*
 * Keeps the whole text apart from the shown one and shortens it afresh whenever the text or the
 * size changes. The preferred width is measured from the whole text, not from the shown one, so a
 * shortened label can still ask to grow back.
 */
#include "core/windows/squeezedlabel.h"

#include <QScreen>

namespace {

constexpr int kMinimumCharacters = 12;

} // namespace

SqueezedLabel::SqueezedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // texts come from outside
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SqueezedLabel::setFullText(const QString &text)
{
    m_full = text;
    updateGeometry();
    squeeze();
}

QSize SqueezedLabel::sizeHint() const
{
    const int frame = width() - contentsRect().width();
    int wanted = fontMetrics().horizontalAdvance(m_full) + frame;
    // On a screen 1920 wide the wish stops at 960; the line below still keeps it from falling
    // under the minimum width.
    if (const QScreen *s = screen())
        wanted = std::min(wanted, s->availableGeometry().width() / 2);
    return {std::max(wanted, minimumSizeHint().width()), QLabel::sizeHint().height()};
}

QSize SqueezedLabel::minimumSizeHint() const
{
    const int frame = width() - contentsRect().width();
    return {fontMetrics().averageCharWidth() * kMinimumCharacters + frame, QLabel::minimumSizeHint().height()};
}

void SqueezedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    squeeze();
}

void SqueezedLabel::squeeze()
{
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideMiddle, contentsRect().width());
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_full ? QString() : m_full);
}
