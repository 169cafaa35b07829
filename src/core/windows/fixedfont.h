/*
 * Fonts for text whose columns line up (documents, logs, code lists). The
 * fonts the program names ("Courier New", "Consolas") are Windows fonts that
 * a Linux desktop seldom has; a missing one is never left to the font
 * matcher, which may pick a proportional font, but replaced by the
 * desktop's own fixed-width font.
 */
#pragma once

#include <QFont>
#include <QString>

// The family of the desktop's fixed-width font (a generic name such as
// "monospace" where the desktop sets none). Needs the GUI application;
// without one it is "monospace".
QString systemFixedFontFamily();

// Whether the family can be shown as itself: an installed family, or the
// desktop's fixed-width family.
bool fontFamilyAvailable(const QString &family);

// The named family when it is available, else the desktop's fixed-width
// font; at pointSize points when above 0, else at the desktop's size.
QFont fixedWidthFont(const QString &family, int pointSize = 0);
