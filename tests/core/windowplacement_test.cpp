/*
 * Checks how windows are sized, placed, saved and restored across screen resolutions and desktop
 * sizes. The fixture fixes the desktop, and tests set the resolution they need, so that the
 * results don't depend on the machine. A placement is kept as a list of numbers in a text: saving
 * writes position, size, maximised flag and resolution, and restoring scales by the ratio of the
 * current resolution to the stored one and fits the result on the desktop. Toolbar margins and
 * keyboard focus are covered at the end.
 */
#include "core/windows/windowplacement.h"
#include "qx_test.h"

#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

class PlacementTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        qxtest::QxTest::SetUp();
        setDesktopRectForTests(QRect(0, 0, 1920, 1080));
    }
    void TearDown() override
    {
        // 0 ends the fixed resolution, after which the screen's own is reported again. Both
        // settings are global and would otherwise reach into the next test.
        setScreenPixelsPerInchForTests(0);
        setDesktopRectForTests(QRect());
        qxtest::QxTest::TearDown();
    }
};

TEST_F(PlacementTest, ScalingByResolution)
{
    // Scaling multiplies by dpi / 96 and cuts toward zero: 5 at 120 gives 6.25 and so 6, -13 at
    // 144 gives -19.5 and so -19. Any value other than 96 is non-standard, and a high resolution
    // begins at 168, with 167 still outside.
    struct Case {
        int32_t dpi, pixels, expected;
        bool nonStandard, above, high;
    } cases[] = {
        {96, 5, 5, false, false, false},   {120, 5, 6, true, true, false},  {144, -13, -19, true, true, false},
        {168, 10, 17, true, true, true},   {167, 96, 167, true, true, false}, {72, 5, 3, true, false, false},
    };
    for (const Case &c : cases) {
        setScreenPixelsPerInchForTests(c.dpi);
        EXPECT_EQ(screenPixelsPerInch(), c.dpi);
        EXPECT_EQ(scaleByScreenDPI(c.pixels), c.expected) << c.dpi;
        EXPECT_EQ(isNonStandardDPI(), c.nonStandard);
        EXPECT_EQ(isAboveStandardDPI(), c.above);
        EXPECT_EQ(isHighDPIScreen(), c.high);
    }
    setScreenPixelsPerInchForTests(0);
    EXPECT_GT(screenPixelsPerInch(), 0);
}

TEST_F(PlacementTest, FitRectOnDesktop)
{
    setDesktopRectForTests(QRect(-100, 0, 1100, 800)); // right 1000, bottom 800
    // A window may hang over the right or bottom edge as long as more than 50 pixels stay visible.
    // Top 749 leaves 51 of the 800 and stays; 750 leaves 50 and moves to 800 - 200 = 600. Likewise
    // left 949 stays, and 950 moves to 1000 - 300 = 700. Over the left or top edge, it is moved
    // back to that edge.
    struct Case {
        int32_t left, top, width, height, newLeft, newTop;
        bool moved;
    } cases[] = {
        {10, 10, 300, 200, 10, 10, false},
        {10, -5, 300, 200, 10, 0, true},
        {10, 760, 300, 200, 10, 600, true},  // 40 above the bottom: bottom meets the desktop's bottom
        {10, 749, 300, 200, 10, 749, false},
        {10, 750, 300, 200, 10, 600, true},
        {-150, 10, 300, 200, -100, 10, true},
        {950, 10, 300, 200, 700, 10, true},
        {949, 900, 300, 200, 949, 600, true},
    };
    for (const Case &c : cases) {
        // The function changes both values in place, so it works on copies and the row stays as it
        // is.
        int32_t left = c.left, top = c.top;
        EXPECT_EQ(fitRectOnDesktop(left, top, c.width, c.height), c.moved) << c.left << "," << c.top;
        EXPECT_EQ(left, c.newLeft);
        EXPECT_EQ(top, c.newTop);
    }
}

TEST_F(PlacementTest, FormsKeptOnTheDesktop)
{
    setDesktopRectForTests(QRect(0, 0, 1000, 800));
    QWidget form;
    // Only 20 by 10 pixels would be visible, so the form moves to 1000 - 200 = 800 and 800 - 100 =
    // 700.
    form.setGeometry(980, 790, 200, 100);
    keepFormOnWorkArea(&form);
    EXPECT_EQ(form.pos(), QPoint(800, 700));
    // An empty optional keeps the form's current value: top 700 and height 100 remain, while left
    // -20 is brought back to 0.
    setFormBoundsOnWorkArea(&form, -20, std::nullopt, 300, std::nullopt);
    EXPECT_EQ(QRect(form.pos(), form.size()), QRect(0, 700, 300, 100));
    setFormBoundsOnWorkArea(&form, std::nullopt, 5, std::nullopt, 50);
    EXPECT_EQ(QRect(form.pos(), form.size()), QRect(0, 5, 300, 50));
    keepFormOnWorkArea(nullptr);
}

TEST_F(PlacementTest, DefaultWindowSizeByDesktop)
{
    // The larger size needs a desktop of at least 1280 by 1050. One pixel less in either direction
    // gives the smaller one.
    struct Case {
        QRect desktop;
        int32_t width, height;
    } cases[] = {
        {QRect(0, 0, 1280, 1050), 850, 650},
        {QRect(0, 0, 1279, 1200), 750, 442},
        {QRect(0, 0, 2000, 1049), 750, 442},
    };
    for (const Case &c : cases) {
        setDesktopRectForTests(c.desktop);
        int32_t w = 0, h = 0;
        defaultWindowSize(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

TEST_F(PlacementTest, RestoreScalesByStoredResolutionAndRefusesMalformedTexts)
{
    // The second number says how many values follow: left, top, width, height, then the maximised
    // flag and the resolution. At least four are needed, and a text that promises more than it
    // holds is refused. With 96 stored and 144 on the screen, all four grow by 1.5: 100,50,400,300
    // becomes 150,75,600,450.
    struct Case {
        const char16_t *stored;
        int32_t screenDpi;
        int32_t result;
        // A stored resolution of 960 is still used, scaling by 96 / 960 = 0.1, while 961 is
        // ignored and the numbers are taken as they stand. In the last row, ten times the left
        // value no longer fits in 32 bits. The window must still end up with its right edge at the
        // desktop's, at 1920 - 4000.
        QRect expected;
    } cases[] = {
        {u"1,6,100,50,400,300,0,96,", 144, 1, QRect(150, 75, 600, 450)},
        {u"1,6,100,50,400,300,0,97,", 97, 1, QRect(100, 50, 400, 300)},
        {u"1,6,100,50,400,300,0,961,", 144, 1, QRect(100, 50, 400, 300)},
        {u"1,6,100,50,400,300,0,960,", 96, 1, QRect(10, 5, 40, 30)},
        {u"1,4,100,50,400,300,", 144, 1, QRect(100, 50, 400, 300)},
        {u"1,7,100,50,400,300,0,96,9,", 96, 1, QRect(100, 50, 400, 300)},
        {u"1,3,100,50,400,", 96, 0, QRect(7, 7, 77, 77)},
        {u"1,4,100,50,400,", 96, 0, QRect(7, 7, 77, 77)},
        {u"1,4,100,50,400,300,x", 96, 0, QRect(7, 7, 77, 77)},
        {u"2,4,100,50,400,300,", 96, 0, QRect(7, 7, 77, 77)},
        {u"garbage", 96, 0, QRect(7, 7, 77, 77)},
        {u"", 96, 0, QRect(7, 7, 77, 77)},
        {u"1,4,100,50,0,300,", 96, 1, QRect(7, 7, 77, 77)}, // no size: not moved
        {u"1,6,2147483647,50,400,300,0,96,", 960, 1, QRect(1920 - 4000, 500, 4000, 3000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString());
        setScreenPixelsPerInchForTests(c.screenDpi);
        QWidget form;
        // An unusual place and size, so a refused text can be seen to leave the form untouched.
        form.setGeometry(7, 7, 77, 77);
        EXPECT_EQ(restoreFormPlacement(StrStoreW(c.stored), &form), c.result);
        EXPECT_EQ(QRect(form.pos(), form.size()), c.expected);
    }
}

TEST_F(PlacementTest, RestoreMaximised)
{
    QWidget form;
    EXPECT_EQ(restoreFormPlacement(StrStoreW(u"1,6,100,50,400,300,1,96,"), &form), 1);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    // Leaving the maximised state reveals the normal place and size, which restoring has to set as
    // well.
    form.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(QRect(form.pos(), form.size()), QRect(100, 50, 400, 300));
}

// Counts the calls made through the PendingWindowState interface. Saving has to make one, so that
// a form with a state still to be applied can settle it.
class WizardLike : public QWidget, public PendingWindowState {
public:
    void applyPendingWindowState() override { ++applied; }
    int applied = 0;
};

TEST_F(PlacementTest, SaveNormalMaximisedAndKeptCorner)
{
    setScreenPixelsPerInchForTests(120);
    WizardLike form;
    form.setGeometry(30, 40, 500, 400);
    // Seven values, one more than saving writes. The extra 77 at the end has to survive, along
    // with the count of 7.
    StrStoreW stored(u"1,7,1,2,3,4,5,6,77,");
    EXPECT_TRUE(saveFormPlacement(stored, &form, 0));
    EXPECT_EQ(stored.toQString(), u"1,7,30,40,500,400,0,120,77,"_qs);
    EXPECT_EQ(form.applied, 1);

    // Option 1 keeps the stored corner 9,8, while size, flag and resolution come from the form.
    StrStoreW keep(u"1,6,9,8,3,4,5,6,");
    EXPECT_TRUE(saveFormPlacement(keep, &form, 1));
    EXPECT_EQ(keep.toQString(), u"1,6,9,8,500,400,0,120,"_qs);

    // Nothing stored: no corner to keep, so the form's own is stored (a
    // kept 0,0 put the next window restored from it in the screen's corner).
    for (const char16_t *before : {u"not a list", u""}) {
        StrStoreW fresh(before);
        EXPECT_TRUE(saveFormPlacement(fresh, &form, 1));
        EXPECT_EQ(fresh.toQString(), u"1,6,30,40,500,400,0,120,"_qs) << QString::fromUtf16(before).toStdString();
    }

    form.show();
    const QPoint corner = form.pos(); // the frame's corner, where the window system puts one
    // For a maximised window, the normal corner and size are saved with the flag set to 1, not the
    // size of the full screen. Restoring can then offer both states.
    form.showMaximized();
    StrStoreW maximised(u"1,7,1,2,3,4,5,6,77,");
    EXPECT_TRUE(saveFormPlacement(maximised, &form, 0));
    EXPECT_EQ(maximised.toQString(), QStringLiteral("1,7,%1,%2,500,400,1,120,77,").arg(corner.x()).arg(corner.y()));
    EXPECT_FALSE(saveFormPlacement(maximised, nullptr, 0));
}

TEST_F(PlacementTest, SaveAndRestoreRoundTrip)
{
    // Saving and restoring at the same resolution means a factor of 1, so the numbers must come
    // back unchanged.
    setScreenPixelsPerInchForTests(96);
    QWidget form;
    form.setGeometry(60, 70, 640, 480);
    StrStoreW stored;
    saveFormPlacement(stored, &form, 0);
    QWidget other;
    EXPECT_EQ(restoreFormPlacement(stored, &other), 1);
    EXPECT_EQ(QRect(other.pos(), other.size()), QRect(60, 70, 640, 480));
}

TEST_F(PlacementTest, ToolbarItemsGetMarginsAwayFrom96)
{
    // The extra is the margin for both sides together, hence the factor 2. At 96 there is none;
    // above that it depends on the resolution, the bar's direction and whether the button shows a
    // caption.
    struct Case {
        int32_t dpi;
        Qt::Orientation orientation;
        int iconOnlyExtra, captionExtra;
    } cases[] = {
        {96, Qt::Horizontal, 0, 0},
        {120, Qt::Horizontal, 2 * 6, 0},
        {192, Qt::Horizontal, 2 * 10, 2 * 18},
        {144, Qt::Vertical, 2 * 3, 2 * 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        [&] { // a failed ASSERT ends this row only
            setScreenPixelsPerInchForTests(c.dpi);
            QToolBar bar;
            bar.setOrientation(c.orientation);
            bar.addAction(u"Icon"_qs);
            bar.addAction(u"Caption"_qs);
            auto *iconOnly = qobject_cast<QToolButton *>(bar.widgetForAction(bar.actions()[0]));
            auto *caption = qobject_cast<QToolButton *>(bar.widgetForAction(bar.actions()[1]));
            ASSERT_TRUE(iconOnly && caption);
            // The two styles make one button of each kind. They are set before the spacing call,
            // which has to tell them apart.
            iconOnly->setToolButtonStyle(Qt::ToolButtonIconOnly);
            caption->setToolButtonStyle(Qt::ToolButtonTextOnly);
            spaceToolbarItems(&bar);
            // Measures along the bar: the minimum size minus the button's natural size. A minimum
            // of 0 means that none was set, and the result is then 0 instead of a negative number.
            const auto extra = [&](QToolButton *b) {
                const QSize hint = b->sizeHint();
                return c.orientation == Qt::Vertical ? b->minimumHeight() - (b->minimumHeight() ? hint.height() : 0)
                                                     : b->minimumWidth() - (b->minimumWidth() ? hint.width() : 0);
            };
            EXPECT_EQ(extra(iconOnly), c.iconOnlyExtra);
            EXPECT_EQ(extra(caption), c.captionExtra);
        }();
    }
}

TEST_F(PlacementTest, FocusHelpers)
{
    QWidget form;
    auto *child = new QWidget(&form);
    child->setFocusPolicy(Qt::StrongFocus);
    QWidget outside;
    form.show();
    form.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the checks have to wait for
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    safeSetFocus(child);
    EXPECT_TRUE(focusIsInside(&form));
    // A widget counts as inside itself, not just inside its parent.
    EXPECT_TRUE(focusIsInside(child));
    EXPECT_FALSE(focusIsInside(&outside));
    EXPECT_FALSE(focusIsInside(nullptr));
    child->setEnabled(false);
    safeSetFocus(nullptr);
    QWidget hidden;
    // The policy would allow focus, so it is the window not being shown that has to keep it away.
    hidden.setFocusPolicy(Qt::StrongFocus);
    safeSetFocus(&hidden);
    EXPECT_FALSE(hidden.hasFocus());
}

} // namespace
