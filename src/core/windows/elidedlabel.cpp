/*
 * Paints the label's text shortened to its width. paintEvent and event both ask shownText(), so
 * the tool tip with the whole text matches what is really cut on screen.
 */
#include "core/windows/elidedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

QSize ElidedLabel::minimumSizeHint() const
{
    return {1, QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawText(contentsRect(), int(alignment()), shownText());
}

bool ElidedLabel::event(QEvent *event)
{
    // A tool tip set on the label itself takes precedence over the automatic one.
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QLabel::event(event);
    // The whole text, while it is cut.
    const QString shown = shownText();
    if (shown == text())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
    return true;
}
