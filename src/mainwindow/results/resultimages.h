/*
 * The pictures of the results window's images: 0 error, 1 warning, 2
 * comment, 3 message, 4 nothing to show (the Links tab reads them as bad,
 * warning, not checked, good, none). Small coloured squares.
 */
#pragma once

#include <QIcon>
#include <QVector>

// The five images.
QVector<QIcon> makeResultImages();
