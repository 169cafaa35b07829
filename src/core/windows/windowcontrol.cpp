/*
 * Saves a widget's title and cursor at construction, lets a command change what is shown, and
 * restores them in the destructor. Both widgets are held by QPointer, so one deleted meanwhile is
 * skipped. The busy cursor goes on Qt's application-wide stack, and the guard pops only what it
 * pushed.
 */
#include "core/windows/windowcontrol.h"

#include <QGuiApplication>
#include <QLabel>

WindowControl::WindowControl(uint32_t options, QWidget *control) : WindowControl(options, control, nullptr) {}

WindowControl::WindowControl(uint32_t options, QWidget *control, QLabel *statusItem)
    : m_control(control), m_statusItem(statusItem), m_options(options)
{
    if (!m_control)
        return;
    if (m_options & kControlText)
        m_savedText = std::make_unique<StrStoreW>(m_control->windowTitle());
    if (m_options & kControlCursor) {
        // A widget without a cursor of its own shows its parent's; recording that lets the
        // destructor unset the cursor instead of fixing a copy of the inherited one.
        m_controlHadCursor = m_control->testAttribute(Qt::WA_SetCursor);
        m_savedControlCursor = m_control->cursor();
    }
}

WindowControl::~WindowControl()
{
    // The wait cursor goes even without kScreenCursor: a cursor left on the
    // application's stack would stay for good.
    for (; m_pushedCursors > 0; --m_pushedCursors)
        QGuiApplication::restoreOverrideCursor();
    if (!m_control)
        return;
    if (m_savedText)
        m_control->setWindowTitle(m_savedText->toQString());
    if (m_options & kControlCursor) {
        if (m_controlHadCursor)
            m_control->setCursor(m_savedControlCursor);
        else
            m_control->unsetCursor();
    }
}

void WindowControl::setBusyCursor()
{
    if (!m_options || m_pushedCursors > 0)
        return;
    // Under an outer guard's wait cursor nothing is pushed, so this guard has nothing to pop.
    const QCursor *current = QGuiApplication::overrideCursor();
    if (current && current->shape() == Qt::WaitCursor)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++m_pushedCursors;
}

void WindowControl::setStatusText(const QString &text)
{
    if (m_control)
        m_control->setWindowTitle(text);
    if (m_statusItem)
        m_statusItem->setText(text);
}
