/*
 * Measures the screen's resolution and the joined desktop, and uses them to space toolbars, fit
 * windows and turn window places into text and back. A restore parses the number list, rescales it
 * when its resolution differs from the current one and passes usable sizes through
 * fitRectOnDesktop; a save writes the current resolution along with the place so that a later
 * restore can do this. The two test overrides are shared by all callers: one is atomic, the other
 * guarded by a mutex.
 */
#include "core/windows/windowplacement.h"

#include "support/intstorew.h"
#include "support/strstoreexw.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

namespace {

constexpr int32_t kStandardDpi = 96;
constexpr int32_t kHighDpi = 167;
constexpr int32_t kMaxStoredDpi = 960;
constexpr int32_t kEdgeMargin = 50;
constexpr int32_t kLargeDesktopWidth = 1280;
constexpr int32_t kLargeDesktopHeight = 1050;
constexpr int32_t kDefaultSizes[2][2] = {{750, 442}, {850, 650}};

// Positions in the stored number list.
enum Value { kLeft, kTop, kWidth, kHeight, kMaximised, kDpi, kValueCount };

constexpr uint32_t kKeepStoredCorner = 0x1;

std::atomic<int32_t> g_dpiSeam{0};
std::mutex g_desktopMutex;
QRect g_desktopSeam;

// A stored value times the resolution factor, truncated; kept in range so a
// damaged text cannot overflow.
int32_t scaledValue(int32_t value, float factor)
{
    // 333 with factor 1.5 gives 499.5 and so 499. The clamp comes before the cast because
    // converting an out-of-range floating value to int is undefined.
    const double scaled = double(float(value) * factor);
    return int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

// The margin of one toolbar button, by orientation and caption.
int32_t toolbarMargin(const QToolBar *toolbar, const QToolButton *button)
{
    if (toolbar->orientation() == Qt::Vertical)
        return scaleByScreenDPI(2);
    // A button counts as captioned only if its style shows text and it has some.
    const bool caption = button->toolButtonStyle() != Qt::ToolButtonIconOnly && !button->text().isEmpty();
    if (!caption)
        return scaleByScreenDPI(5);
    // Up to 167 per inch a captioned button gets no margin.
    return isHighDPIScreen() ? scaleByScreenDPI(9) : 0;
}

} // namespace

int32_t screenPixelsPerInch()
{
    if (const int32_t seam = g_dpiSeam.load())
        return seam;
    // The cast fails without an application or with a non-GUI one, where there is no screen to
    // ask.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return screen ? qRound(screen->logicalDotsPerInch()) : kStandardDpi;
}

bool isNonStandardDPI() { return screenPixelsPerInch() != kStandardDpi; }
bool isAboveStandardDPI() { return screenPixelsPerInch() > kStandardDpi; }
bool isHighDPIScreen() { return screenPixelsPerInch() > kHighDpi; }

int32_t scaleByScreenDPI(int32_t pixels)
{
    const int32_t dpi = screenPixelsPerInch();
    if (dpi == kStandardDpi)
        return pixels;
    // Multiplying in 64 bits keeps large values from overflowing; 5 at 120 per inch is 600 / 96,
    // so 6.
    return int32_t(int64_t(pixels) * dpi / kStandardDpi);
}

void setScreenPixelsPerInchForTests(int32_t pixelsPerInch) { g_dpiSeam.store(pixelsPerInch); }

void spaceToolbarItems(QToolBar *toolbar)
{
    if (!toolbar || screenPixelsPerInch() == kStandardDpi)
        return;
    const bool vertical = toolbar->orientation() == Qt::Vertical;
    for (QToolButton *button : toolbar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        // Qt's own overflow button keeps its size.
        if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
            continue;
        const int32_t margin = toolbarMargin(toolbar, button);
        // Starting from the size hint, not the current size, keeps a second call from adding the
        // margin twice. An icon button on a horizontal toolbar at 120 per inch gets 2 * 6 = 12
        // more pixels of width.
        const QSize hint = button->sizeHint();
        button->setMinimumSize(vertical ? QSize(hint.width(), hint.height() + 2 * margin)
                                        : QSize(hint.width() + 2 * margin, hint.height()));
    }
}

QRect desktopRect()
{
    {
        std::lock_guard lock(g_desktopMutex);
        if (!g_desktopSeam.isEmpty())
            return g_desktopSeam;
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    QRect all;
    for (const QScreen *screen : QGuiApplication::screens())
        all = all.united(screen->geometry());
    return all;
}

void setDesktopRectForTests(const QRect &desktop)
{
    std::lock_guard lock(g_desktopMutex);
    g_desktopSeam = desktop;
}

bool fitRectOnDesktop(int32_t &left, int32_t &top, int32_t width, int32_t height)
{
    const QRect d = desktopRect();
    // One past the last pixel; QRect::right() would give one less.
    const int32_t right = d.x() + d.width();
    const int32_t bottom = d.y() + d.height();
    const int32_t oldLeft = left;
    const int32_t oldTop = top;
    // On a desktop 1080 high starting at 0, a window 600 high with top 1040 is past the limit of
    // 1030 and moves to 480, while top 1029 stays although most of the window hangs below.
    if (top < d.y())
        top = d.y();
    else if (top >= bottom - kEdgeMargin)
        top = bottom - height;
    if (left < d.x())
        left = d.x();
    else if (left >= right - kEdgeMargin)
        left = right - width;
    return left != oldLeft || top != oldTop;
}

void keepFormOnWorkArea(QWidget *form)
{
    if (!form)
        return;
    int32_t left = form->x();
    int32_t top = form->y();
    if (fitRectOnDesktop(left, top, form->width(), form->height()))
        form->move(left, top);
}

void setFormBoundsOnWorkArea(QWidget *form, std::optional<int32_t> left, std::optional<int32_t> top,
                             std::optional<int32_t> width, std::optional<int32_t> height)
{
    if (!form)
        return;
    int32_t l = left.value_or(form->x());
    int32_t t = top.value_or(form->y());
    const int32_t w = width.value_or(form->width());
    const int32_t h = height.value_or(form->height());
    fitRectOnDesktop(l, t, w, h);
    form->resize(w, h);
    form->move(l, t);
}

void defaultWindowSize(int32_t &width, int32_t &height)
{
    const QRect d = desktopRect();
    // Both limits must be met: 1920 x 1040 still gets the small size. The result indexes the table
    // as 0 or 1.
    const bool large = d.width() >= kLargeDesktopWidth && d.height() >= kLargeDesktopHeight;
    width = kDefaultSizes[large][0];
    height = kDefaultSizes[large][1];
}

void showFormWithoutActivating(QWidget *form)
{
    if (!form)
        return;
    // The attribute stays set, so later shows of this form do not activate it either.
    form->setAttribute(Qt::WA_ShowWithoutActivating);
    form->show();
}

namespace {

// Raises and activates its window at its first show.
class FrontOnShow : public QObject {
public:
    // The window is the parent, so the filter dies with it if it is never shown.
    explicit FrontOnShow(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *window = static_cast<QWidget *>(watched);
        // After the show has gone through: the request needs the mapped
        // window, which the window system gives it a moment later.
        QTimer::singleShot(0, window, [window] {
            window->raise();
            window->activateWindow();
        });
        // One show is enough, so the filter removes itself; returning false lets the window handle
        // the event as usual.
        deleteLater();
        return false;
    }
};

} // namespace

void bringToFrontWhenShown(QWidget *window)
{
    if (window)
        new FrontOnShow(window);
}

QWidget *activeControlOfActiveForm()
{
    QWidget *form = QApplication::activeWindow();
    return form ? form->focusWidget() : nullptr;
}

void safeSetFocus(QWidget *control)
{
    if (!control || QCoreApplication::closingDown())
        return;
    if (control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
        control->setFocus();
}

bool focusIsInside(const QWidget *control)
{
    const QWidget *focus = QApplication::focusWidget();
    return control && focus && (focus == control || control->isAncestorOf(focus));
}

int32_t restoreFormPlacement(const StrStoreW &stored, QWidget *form)
{
    StrStoreExW text;
    text.setString(stored.getString());
    IntStoreW values;
    const int count = text.parseIntList(&values);
    if (!form || count < 4)
        return 0;
    int32_t place[4] = {values[kLeft], values[kTop], values[kWidth], values[kHeight]};
    const int32_t screenDpi = screenPixelsPerInch();
    // The count is tested first so that a short list is not read past its end, and the range check
    // keeps zero out of the division. "1,6,100,100,750,442,0,96," on a screen of 144 per inch
    // gives 150, 150, 1125 and 663.
    if (count > kDpi && values[kDpi] != screenDpi && values[kDpi] >= kStandardDpi && values[kDpi] <= kMaxStoredDpi) {
        const float factor = float(screenDpi) / float(values[kDpi]);
        for (int32_t &v : place)
            v = scaledValue(v, factor);
    }
    if (place[kWidth] > 0 && place[kHeight] > 0)
        setFormBoundsOnWorkArea(form, place[kLeft], place[kTop], place[kWidth], place[kHeight]);
    // Only bit 0 counts; the form's other window-state flags stay as they are.
    if (count > kMaximised && (values[kMaximised] & 1)) {
        form->resize(place[kWidth], place[kHeight]);
        form->move(place[kLeft], place[kTop]);
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    }
    return 1;
}

bool saveFormPlacement(StrStoreW &stored, QWidget *form, uint32_t options)
{
    if (!form)
        return false;
    // Runs before anything is read from the form, since it may change the state saved below.
    if (auto *pending = dynamic_cast<PendingWindowState *>(form))
        pending->applyPendingWindowState();
    StrStoreExW text;
    text.setString(stored.getString());
    IntStoreW values;
    const int count = text.parseIntList(&values);
    if (count < 0)
        values.removeLast(int(values.getCount()));
    // Pads a short list with zeros to six values; a longer one keeps its extra values.
    if (int(values.getCount()) < kValueCount)
        values.setLength(kValueCount, 0);
    // With no place stored yet there is no corner to keep: a kept 0,0 would
    // put the next window that restores this place in the screen's corner.
    const bool keepCorner = (options & kKeepStoredCorner) && count > kTop;
    if (form->isMaximized()) {
        // Places are kept by the frame's corner, as pos() gives it.
        const QRect normal = form->normalGeometry();
        // geometry() lies inside the frame and pos() is the frame's corner, so the difference is
        // the frame's thickness at left and top. With an offset of 8,31 a normal geometry at
        // 108,131 is stored as 100,100.
        const QPoint frame = form->geometry().topLeft() - form->pos();
        values[kLeft] = normal.x() - frame.x();
        values[kTop] = normal.y() - frame.y();
        values[kWidth] = normal.width();
        values[kHeight] = normal.height();
        values[kMaximised] = 1;
    } else if (form->isMinimized()) {
        // The stored corner and size are left as they were.
        values[kMaximised] = 0;
    } else {
        if (!keepCorner) {
            values[kLeft] = form->x();
            values[kTop] = form->y();
        }
        values[kWidth] = form->width();
        values[kHeight] = form->height();
        values[kMaximised] = 0;
    }
    values[kDpi] = screenPixelsPerInch();
    text.setFromIntList(values);
    stored.setString(text.getString());
    return true;
}
