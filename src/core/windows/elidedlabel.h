/*
 * ElidedLabel: a one-line status item whose text may be longer than the
 * room it gets. It asks for no width of its own, so a long text never widens
 * its window, and paints what does not fit cut with "..." at the end; the
 * whole text stays its text() and shows as its tool tip while it is cut.
 */
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    // The text as painted: whole, or cut to the label's room.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
