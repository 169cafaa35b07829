/*
 * Draws the results window's images at run time: one small bordered square for each colour in the
 * table, scaled to the screen.
 */
#include "mainwindow/results/resultimages.h"

#include "core/windows/windowplacement.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr const char *kColours[] = {"#e60000", "#ffff00", "#0000ff", "#00e600", "#c0c0c0"};
constexpr int kSize = 12;

QIcon square(const char *colour)
{
    const int size = scaleByScreenDPI(kSize);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(QColor(QString::fromLatin1(colour)));
    // The outline adds a pixel, so a size of 12 gives a square over pixels 1 to 10, with one
    // transparent pixel left on each side.
    painter.drawRect(1, 1, size - 3, size - 3);
    return QIcon(pixmap);
}

} // namespace

QVector<QIcon> makeResultImages()
{
    QVector<QIcon> out;
    for (const char *colour : kColours)
        out.append(square(colour));
    return out;
}
