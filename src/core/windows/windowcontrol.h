/*
 * WindowControl: the busy-state guard. A command creates one on the stack;
 * it records the wait cursor, a control's text and the control's cursor as
 * its options say, and puts them back when it goes out of scope, on every
 * exit path.
 */
#pragma once

#include "support/strstorew.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;

class WindowControl {
public:
    // Option bits.
    static constexpr uint32_t kScreenCursor = 0x1;
    static constexpr uint32_t kControlText = 0x2;
    static constexpr uint32_t kControlCursor = 0x8;

    // control: the widget whose text (window title) and cursor are saved; may
    // be null. Not owned.
    WindowControl(uint32_t options, QWidget *control);
    // The same, with a status label that mirrors every status text (not
    // owned, not restored). Use as: auto guard = WindowControlWithStatusItem(...).
    static WindowControl WindowControlWithStatusItem(uint32_t options, QWidget *control, QLabel *statusItem)
    {
        return WindowControl(options, control, statusItem);
    }
    ~WindowControl();
    WindowControl(const WindowControl &) = delete;
    WindowControl &operator=(const WindowControl &) = delete;

    // Shows the wait cursor over the whole application (once; nothing
    // without options).
    void setBusyCursor();
    // Sets the control's text and the status label's text.
    void setStatusText(const QString &text);

    // The text saved at construction (kControlText), null otherwise.
    const StrStoreW *savedText() const { return m_savedText.get(); }

private:
    WindowControl(uint32_t options, QWidget *control, QLabel *statusItem);

    QPointer<QWidget> m_control;
    QPointer<QLabel> m_statusItem;
    uint32_t m_options;
    std::unique_ptr<StrStoreW> m_savedText;
    // Wait cursors this guard pushed on the application's cursor stack.
    int m_pushedCursors = 0;
    bool m_controlHadCursor = false;
    QCursor m_savedControlCursor;
};
