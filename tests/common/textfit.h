// Whether the texts of a window fit at the screen densities users have.
// Fonts follow the screen's logical DPI while a size fixed in pixels does
// not, so a window laid out at 96 DPI may cut its texts at 144. The DPI is
// fixed when the application starts: a test reruns itself in a child process
// whose offscreen screen has the asked DPI (with Qt's high-DPI scaling off,
// as on a desktop that enlarges fonts), and the child opens the windows.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qxtest {

// Shows the window when it is hidden. Every shown text widget of the window (labels, buttons, check boxes,
// radio buttons, group box titles) whose geometry is smaller than its size
// hint (a word-wrapped label: lower than its height for its width), or that
// an ancestor's edge cuts. One line each, naming the widget and its text.
QStringList clippedTexts(QWidget *window);

// Runs one test of this test program in a child on the offscreen platform
// at the logical DPI, as runTestInChild does.
int runTestAtDpi(const QString &test, int dpi, QString *output);

// The logical DPI of this process when it is such a child, else 0.
int childDpi();

} // namespace qxtest
