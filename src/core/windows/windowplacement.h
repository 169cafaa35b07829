/*
 * Screen resolution, desktop fitting and window places. Sizes given "at 96
 * pixels per inch" are scaled once by the screen's logical resolution (Qt
 * already works in device-independent pixels, so that is 96 unless the
 * user's font resolution differs). A window place is stored as a number
 * list "1,<count>,left,top,width,height,maximised,pixels per inch,".
 */
#pragma once

#include "support/strstorew.h"

#include <QRect>

#include <cstdint>
#include <optional>

class QToolBar;
class QWidget;

// ---- screen resolution ----

// The screen's logical pixels per inch (96 without a screen).
int32_t screenPixelsPerInch();
bool isNonStandardDPI();   // not 96
bool isAboveStandardDPI(); // above 96
bool isHighDPIScreen();    // above 167
// pixels (at 96 per inch) scaled to the screen, truncated toward zero.
int32_t scaleByScreenDPI(int32_t pixels);
// Test seam: a fixed resolution (0 reads the screen again).
void setScreenPixelsPerInchForTests(int32_t pixelsPerInch);
// Widens the buttons of a toolbar by a margin at resolutions other than 96:
// 2 (scaled) on each side on a vertical toolbar; on a horizontal one 5 for
// buttons without a caption and, above 167 per inch, 9 for those with one.
void spaceToolbarItems(QToolBar *toolbar);

// ---- desktop and sizes ----

// All screens together.
QRect desktopRect();
// Test seam: a fixed desktop (an empty rectangle reads the screens again).
void setDesktopRectForTests(const QRect &desktop);
// Keeps a window's corner on the desktop: a top above it goes to its top, a
// top within 50 pixels of its bottom (or below) goes up so the window's
// bottom meets it; the same for left and right. Returns whether it moved.
bool fitRectOnDesktop(int32_t &left, int32_t &top, int32_t width, int32_t height);
// Moves the form back onto the desktop when needed.
void keepFormOnWorkArea(QWidget *form);
// Sets the form's place; missing values are the form's own.
void setFormBoundsOnWorkArea(QWidget *form, std::optional<int32_t> left, std::optional<int32_t> top,
                             std::optional<int32_t> width, std::optional<int32_t> height);
// 850 x 650 on a desktop of at least 1280 x 1050, else 750 x 442.
void defaultWindowSize(int32_t &width, int32_t &height);
// Shows the form without taking the focus from the active window.
void showFormWithoutActivating(QWidget *form);
// Once the window is shown, raises it and asks for the activation: a box a
// user is waiting for comes to the front with the focus even when another
// window (of this or another program) was active while it came up.
void bringToFrontWhenShown(QWidget *window);
// The focused widget of the active window, or null.
QWidget *activeControlOfActiveForm();
// Focuses control when it is visible, enabled and takes the focus and the
// application is not closing down.
void safeSetFocus(QWidget *control);
// Whether the focused widget is control or inside it.
bool focusIsInside(const QWidget *control);

// ---- window places ----

// Implemented by a window that keeps a window state of its own to apply
// before its place is saved (the batch wizard).
class PendingWindowState {
public:
    virtual ~PendingWindowState() = default;
    virtual void applyPendingWindowState() = 0;
};

// Restores a stored place (rescaled when stored at another resolution from
// 96 to 960 per inch). Returns 1 when the text held at least four values,
// else 0 with the form untouched.
int32_t restoreFormPlacement(const StrStoreW &stored, QWidget *form);
// Writes the form's place into stored, keeping values beyond the sixth;
// option 0x1 keeps the stored left and top (the form's own when none are
// stored). Returns true.
bool saveFormPlacement(StrStoreW &stored, QWidget *form, uint32_t options);
