/*
 * SqueezedLabel: a one-line plain-text label for texts of any length (an
 * address, a path). It asks the layout for room for the whole text, takes
 * what it gets, and shows the text shortened in the middle with "..." when
 * the room is too small; the whole text is then its tool tip. Nothing is
 * ever cut off at the edge.
 */
#pragma once

#include <QLabel>

class SqueezedLabel : public QLabel {
public:
    explicit SqueezedLabel(QWidget *parent = nullptr);

    // The whole text; text() is what is shown.
    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }

    // Room for the whole text, up to half the screen.
    QSize sizeHint() const override;
    // Room for a few characters.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void squeeze();

    QString m_full;
};
