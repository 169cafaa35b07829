/*
 * Exercises the start-up splash window through showSplash(), setSplashStatus() and closeSplash()
 * and the global SplashForm they share. The fixture builds a new program object for each test;
 * tests set flags on it first, since showSplash() reads them when called, then inspect the
 * window's labels, size and position. A recording port takes the main window's place, which shows
 * whether a status reached the splash, the main window or just the debug log. The port lives on a
 * test's stack, so it has to be taken out of the program object before the test returns.
 */
#include "core/mainwindowport.h"
#include "core/prgclass.h"
#include "core/windows/splashwindow.h"
#include "qx_test.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Keeps each status with its colour in order of arrival, so a test can check how many came as well
// as what they said. Error boxes are swallowed.
class StatusPort : public MainWindowPort {
public:
    void setStatusText(const QString &text, const QColor &colour) override { status.append({text, colour}); }
    void showErrorBox(const QString &, const QString &, const QString &) override {}
    QList<QPair<QString, QColor>> status;
};

class SplashTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        qxtest::QxTest::SetUp();
        program = std::make_unique<prgclass>(&prg);
    }
    void TearDown() override
    {
        // The splash is closed while the program object still exists; prg is then cleared by hand
        // so that it does not point at a destroyed object.
        closeSplash();
        program.reset();
        prg = nullptr;
        qxtest::QxTest::TearDown();
    }
    std::unique_ptr<prgclass> program;
};

TEST_F(SplashTest, ShownOnlyWhenEnabledAndNotMinimised)
{
    // 0xFEFF sets each of the low sixteen bits except 0x100, so that row shows that none of the
    // others brings up the splash. In the last row the bit is set, but the minimised start wins.
    struct Case {
        uint32_t flags5;
        bool minimised;
        bool shown;
    } cases[] = {{0x100, false, true}, {0x0, false, false}, {0xFEFF, false, false}, {0x100, true, false}};
    for (const Case &c : cases) {
        program->vol->runFlags = c.minimised ? volatileclass::kStartMinimised : 0;
        program->ifc->flags5 = c.flags5;
        showSplash();
        EXPECT_EQ(SplashForm != nullptr, c.shown) << c.flags5;
        // Runs for the rows without a splash too, so closing must accept a null SplashForm.
        closeSplash();
        EXPECT_EQ(SplashForm, nullptr);
    }
}

TEST_F(SplashTest, LooksAndStatuses)
{
    // Set before the first showSplash(), because the expected log at the end starts with the
    // "Loading..." line that call writes.
    program->global.debugFlags = GlobalConfigClass::kDebugLogOn;
    showSplash();
    ASSERT_NE(SplashForm, nullptr);
    TSplashForm *first = SplashForm;
    showSplash(); // one at most
    EXPECT_EQ(SplashForm, first);

    EXPECT_TRUE(SplashForm->isVisible());
    EXPECT_EQ(SplashForm->size(), QSize(568, 97));
    EXPECT_EQ(SplashForm->windowTitle(), u"PYX Quillox Professional v17.0400"_qs);
    EXPECT_EQ(SplashForm->LoadingLabel->text(), u"Loading PYX Quillox Professional v17.0400"_qs);
    EXPECT_FALSE(SplashForm->Copyright->text().isEmpty());
    EXPECT_TRUE(SplashForm->PYXHomeLinkLabel->font().underline());
    EXPECT_EQ(SplashForm->StatusLabel->text(), u"Loading..."_qs);

    StatusPort port;
    program->vol->setMainWindowPort(&port);
    for (const char16_t *status : {u"Reading registry...", u"Checking automatic update...", u"Running..."}) {
        setSplashStatus(status);
        EXPECT_EQ(SplashForm->StatusLabel->text(), QString::fromUtf16(status));
    }
    EXPECT_TRUE(port.status.isEmpty()); // the main window is not ready yet
    // A null status leaves the label as it was but is still logged, as the line with nothing after
    // the colon.
    setSplashStatus(nullptr);
    EXPECT_EQ(SplashForm->StatusLabel->text(), u"Running..."_qs);

    program->vol->mainWindowReady = true;
    setSplashStatus(u"Loading DLL...", kSplashStatusStartup);
    ASSERT_EQ(port.status.size(), 1);
    EXPECT_EQ(port.status[0].first, u"Loading DLL..."_qs);

    // With the splash gone a status still reaches the ready main window, so "Later" is the port's
    // second entry.
    closeSplash();
    setSplashStatus(u"Later");
    EXPECT_EQ(port.status.size(), 2);
    program->vol->setMainWindowPort(nullptr);

    EXPECT_EQ(readFile(program->global.getTempDebugLogPath().toQString()),
              QByteArray("setSplashStatus(): Loading...\n"
                         "setSplashStatus(): Reading registry...\n"
                         "setSplashStatus(): Checking automatic update...\n"
                         "setSplashStatus(): Running...\n"
                         "setSplashStatus(): \n"
                         "setSplashStatus(): Loading DLL...\n"
                         "setSplashStatus(): Later\n"));
}

// The start-up paints each status at once, with no pass of the event loop
// between: a status wider than the window widens it there and then, and one
// that fits leaves the window as it is.
TEST_F(SplashTest, AStatusIsShownWholeAtOnce)
{
    showSplash();
    ASSERT_NE(SplashForm, nullptr);
    const QSize usual = SplashForm->size();
    QLabel *label = SplashForm->StatusLabel;
    const std::u16string shortStatus = u"Updating menus...";
    setSplashStatus(shortStatus.c_str());
    EXPECT_EQ(SplashForm->size(), usual);
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(QString::fromStdU16String(shortStatus)));

    // At 200 letters the text outgrows the 568 pixel window as soon as a W is wider than 2.84
    // pixels.
    const std::u16string longStatus(200, u'W');
    setSplashStatus(longStatus.c_str());
    EXPECT_GT(SplashForm->width(), usual.width());
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(QString::fromStdU16String(longStatus)));
}

TEST_F(SplashTest, MinimisedStartSendsStatusNowhere)
{
    program->vol->runFlags = volatileclass::kStartMinimised;
    showSplash();
    StatusPort port;
    program->vol->setMainWindowPort(&port);
    setSplashStatus(u"Reading registry...");
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_TRUE(port.status.isEmpty());
    program->vol->setMainWindowPort(nullptr);
}

TEST_F(SplashTest, DraggingWithTheLeftButtonMovesIt)
{
    showSplash();
    ASSERT_NE(SplashForm, nullptr);
    SplashForm->move(100, 100);
    const QPoint start = SplashForm->pos();
    const QPointF local(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, local, SplashForm->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(SplashForm, &press);
    // Worked out while the window is still at its start, so the global pointer position moves by
    // exactly (35, 12).
    const QPointF to = SplashForm->mapToGlobal(local) + QPointF(35, 12);
    QMouseEvent drag(QEvent::MouseMove, local + QPointF(35, 12), to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(SplashForm, &drag);
    EXPECT_EQ(SplashForm->pos(), start + QPoint(35, 12));

    // The pointer goes 50 pixels further with no button held, which must not drag the window.
    QMouseEvent hover(QEvent::MouseMove, local, to + QPointF(50, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(SplashForm, &hover);
    EXPECT_EQ(SplashForm->pos(), start + QPoint(35, 12));
}

} // namespace
