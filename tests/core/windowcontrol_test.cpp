/*
 * Checks a guard object that shows a wait cursor and a status text during a long operation and
 * puts things back when it goes out of scope. The option bits given to its constructor choose what
 * is restored: the title, the form's own cursor, or both. The tests leave the scope by its end, by
 * return and by exception, nest two guards, and delete the guarded form early. The wait cursor
 * lives in the application's stack of override cursors, so one left behind would show in the tests
 * that follow.
 */
#include "core/windows/windowcontrol.h"
#include "qx_test.h"

#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

#include <stdexcept>

namespace {

using WindowControlTest = qxtest::QxTest;

// Looks at the top of the override stack; the pointer is null when no override cursor is set.
bool waitCursorShown()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

TEST_F(WindowControlTest, RestoresCursorAndTextOnEveryExitPath)
{
    enum class Exit { Normal, Early, Exception };
    // The rows show the bits at work: 0x2 brings the title back and 0x8 the form's cursor. 0xB
    // contains both, 0x3 the title's alone.
    struct Case {
        uint32_t options;
        Exit exit;
        bool textRestored;
        bool cursorRestored;
    } cases[] = {
        {0x1, Exit::Normal, false, false},    {0x2, Exit::Normal, true, false},
        {0xB, Exit::Exception, true, true},   {0xB, Exit::Early, true, true},
        {0x8, Exit::Exception, false, true},  {0x3, Exit::Early, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        QWidget form;
        form.setWindowTitle(u"Saved"_qs);
        form.setCursor(Qt::IBeamCursor);
        QLabel status;
        // The guard lives inside the lambda, so it is gone before the checks below look at the
        // form.
        const auto run = [&] {
            WindowControl guard(c.options, &form);
            guard.setBusyCursor();
            EXPECT_TRUE(waitCursorShown());
            guard.setStatusText(u"Working..."_qs);
            // Changed directly, not through the guard, so the I-beam can return only if the guard
            // saved it beforehand.
            form.setCursor(Qt::WaitCursor);
            EXPECT_EQ(form.windowTitle(), u"Working..."_qs);
            if (c.exit == Exit::Early)
                return;
            if (c.exit == Exit::Exception)
                throw std::runtime_error("failed");
        };
        if (c.exit == Exit::Exception)
            EXPECT_THROW(run(), std::runtime_error);
        else
            run();
        EXPECT_FALSE(waitCursorShown());
        EXPECT_EQ(form.windowTitle(), c.textRestored ? u"Saved"_qs : u"Working..."_qs);
        EXPECT_EQ(form.cursor().shape(), c.cursorRestored ? Qt::IBeamCursor : Qt::WaitCursor);
    }
}

TEST_F(WindowControlTest, NestedGuardsAndStatusItem)
{
    QWidget form;
    QLabel status(u"Ready"_qs);
    {
        auto outer = WindowControl::WindowControlWithStatusItem(WindowControl::kScreenCursor, &form, &status);
        outer.setBusyCursor();
        {
            WindowControl inner(WindowControl::kScreenCursor, nullptr);
            inner.setBusyCursor(); // already waiting: nothing pushed
            inner.setStatusText(u"ignored"_qs);
        }
        // The inner guard pushed nothing, so its end must not take away the outer guard's cursor.
        EXPECT_TRUE(waitCursorShown());
        outer.setStatusText(u"Checking"_qs);
        EXPECT_EQ(status.text(), u"Checking"_qs);
        EXPECT_EQ(outer.savedText(), nullptr);
    }
    EXPECT_FALSE(waitCursorShown());
    EXPECT_EQ(status.text(), u"Checking"_qs); // the status item is not restored

    // Without options, setBusyCursor() has no effect.
    WindowControl none(0, &form);
    none.setBusyCursor();
    EXPECT_FALSE(waitCursorShown());
}

TEST_F(WindowControlTest, ControlDeletedWhileGuarded)
{
    auto form = std::make_unique<QWidget>();
    {
        WindowControl guard(0xB, form.get());
        guard.setBusyCursor();
        // 0xB asks for the title and cursor to be restored, but the form is gone by then. The
        // guard must leave it alone and still remove the wait cursor.
        form.reset();
    }
    EXPECT_FALSE(waitCursorShown());
}

} // namespace
