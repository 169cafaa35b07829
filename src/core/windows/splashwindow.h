/*
 * The splash window shown while the program starts: product line, notice,
 * a link to the web site and a status line the start-up steps update. At
 * most one exists; showSplash creates it, closeSplash deletes it, and
 * setSplashStatus feeds it (and the main window's status bar once that is
 * ready).
 */
#pragma once

#include <QFrame>

#include <cstdint>

class QLabel;

class TSplashForm : public QFrame {
public:
    // The smallest size; larger fonts make the window larger.
    static constexpr int kClientWidth = 568;
    static constexpr int kClientHeight = 97;

    explicit TSplashForm(QWidget *owner = nullptr);

    QLabel *LoadingLabel;
    QLabel *Copyright;
    QLabel *PYXHomeLinkLabel;
    QLabel *StatusLabel;

protected:
    // Dragging with the left button at any point moves the window.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint m_dragOffset;
};

// The splash window while it exists, else null (owned by this module
// until closeSplash).
extern TSplashForm *SplashForm;

// Creates and shows the splash window unless the interface settings turn it
// off, one exists, or the program was started minimised.
void showSplash();
// Deletes the splash window when there is one.
void closeSplash();
// Closes the splash window when it ends. The program's run holds one, so
// the window never outlives the application object (a widget destroyed
// after it crashes), whichever way the run ends.
class SplashScope {
public:
    SplashScope() = default;
    ~SplashScope();
    SplashScope(const SplashScope &) = delete;
    SplashScope &operator=(const SplashScope &) = delete;
};
// setSplashStatus option: the status-bar text marks a start-up step.
constexpr uint32_t kSplashStatusStartup = 0x1;
// Logs "setSplashStatus(): " + text (when logging), shows the text in the
// splash window when it exists and, once the main window is ready, in its
// status bar. A null text is only logged.
void setSplashStatus(const char16_t *text, uint32_t flags = 0);
