/*
 * The small interface the main window implements for the core: status-bar
 * text with a colour and an error box. The core never reaches the main window
 * any other way; tests install a recording stub.
 */
#pragma once

#include <QColor>
#include <QString>

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    // Shows text in the status bar in the given colour.
    virtual void setStatusText(const QString &text, const QColor &colour) = 0;
    // Shows a modal error box (title, main instruction, content).
    virtual void showErrorBox(const QString &title, const QString &instruction, const QString &content) = 0;
};
